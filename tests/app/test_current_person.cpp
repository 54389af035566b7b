#include "workspace/CurrentPerson.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace yw;

TEST(CurrentPerson, ShowsForgetsAndTellsTheEditStateOnlyWhenItChanges)
{
    CurrentPerson current;
    QSignalSpy shown(&current, &CurrentPerson::shown);
    QSignalSpy editing(&current, &CurrentPerson::editingChanged);
    EXPECT_FALSE(current.isShown());

    current.show(12, QStringLiteral("当前人员路径：我\\朋友\\张三"));
    EXPECT_EQ(current.itemNumber(), 12);
    EXPECT_EQ(current.pathText(), QStringLiteral("当前人员路径：我\\朋友\\张三"));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), 12);

    current.setEditing(2, true);
    EXPECT_EQ(current.editingSlot(), 2);
    current.setEditing(5, false); // another page ending an edit it never began changes nothing
    EXPECT_TRUE(current.isEditing());
    current.setEditing(2, false);
    EXPECT_FALSE(current.isEditing());
    ASSERT_EQ(editing.count(), 2);
    EXPECT_TRUE(editing.at(0).at(0).toBool());
    EXPECT_FALSE(editing.at(1).at(0).toBool());

    current.forget();
    EXPECT_FALSE(current.isShown());
    EXPECT_TRUE(current.pathText().isEmpty());
    EXPECT_EQ(shown.count(), 1);
}
