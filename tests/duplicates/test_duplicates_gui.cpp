// The window "查找重复人员" driven through the real main window: opened from the tools page and from the tree menu
// of a group, a merge with a chosen value, the tree and the pages afterwards, the undo, and refusals.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "duplicates/DuplicatesWindow.h"
#include "store/PersonFields.h"
#include "store/PersonStore.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "tree/TreeStore.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

const QString Phone = QStringLiteral("13800000000");

class DuplicatesGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
    }

    void TearDown() override { EXPECT_EQ(h.dialogs.unexpected, 0); }

    // 我 ─ 同学 ─ 张三 (21), 王五 (23)[, 张三 (26)]
    //    ─ 同事 ─ 张三 (22)
    //    ─ 亲戚 ─ 李四 (24), 李四 (25)
    // The two 张三 21 and 22 share a phone; the 李四 share only the name, and so does 张三 26.
    void open(bool thirdZhang = false)
    {
        DatabaseBuilder db(h.dataPath(QStringLiteral("dup.edb")));
        db.person(1, QStringLiteral("我"), Gender::Male, 1).children({2, 3, 4});
        db.group(2, QStringLiteral("同学"))
            .children(thirdZhang ? std::vector<int>{21, 23, 26} : std::vector<int>{21, 23});
        db.group(3, QStringLiteral("同事")).children({22});
        db.group(4, QStringLiteral("亲戚")).children({24, 25});
        db.person(21, QStringLiteral("张三"), Gender::Male)
            .with(F::姓名, QStringLiteral("张三"))
            .with(F::个人电话, Phone)
            .with(F::职业, QStringLiteral("教师"))
            .with(F::一般备注, QStringLiteral("大学同学"));
        db.person(22, QStringLiteral("张三"), Gender::Male)
            .with(F::姓名, QStringLiteral("张 三"))
            .with(F::个人电话, QStringLiteral("138 0000 0000"))
            .with(F::职业, QStringLiteral("医生"))
            .with(F::一般备注, QStringLiteral("在医院工作"));
        db.person(23, QStringLiteral("王五"), Gender::Male).with(F::姓名, QStringLiteral("王五"));
        db.person(24, QStringLiteral("李四"), Gender::Female).with(F::姓名, QStringLiteral("李四"));
        db.person(25, QStringLiteral("李四"), Gender::Female).with(F::姓名, QStringLiteral("李四"));
        if (thirdZhang)
            db.person(26, QStringLiteral("张三"), Gender::Male).with(F::姓名, QStringLiteral("张三"));
        h.dialogs.fileNames.push_back(db.close());
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
    }

    RelationTreeWidget *tree() { return h.window().treeModel()->mainTree(); }
    PersonStore &store() { return h.window().store(); }

    QTreeWidgetItem *item(const QStringList &captions)
    {
        QTreeWidgetItem *found = nullptr;
        for (const QString &caption : captions) {
            QTreeWidgetItem *next = nullptr;
            const int count = found ? found->childCount() : tree()->topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem *candidate = found ? found->child(i) : tree()->topLevelItem(i);
                if (candidate->text(0) == caption)
                    next = candidate;
            }
            if (!next)
                return nullptr;
            found = next;
            if (TreeModel::stateOf(found) == TreeModel::ChildrenPending)
                h.window().treeModel()->loadChildren(tree(), found);
        }
        return found;
    }
    int numberAt(const QStringList &captions)
    {
        QTreeWidgetItem *it = item(captions);
        return it ? TreeModel::numberOf(it) : -1;
    }

    bool exists(int number) { return TreeStore(store()).record(number).has_value(); }
    QString field(int number, FieldId f)
    {
        const auto values = PersonFields(store()).read(number, {f});
        return values.empty() ? QStringLiteral("<none>") : values.front().toString();
    }

    DuplicatesWindow *window()
    {
        DuplicatesWindow *w = nullptr;
        EXPECT_TRUE(waitFor([&] { return (w = h.window().duplicatesWindow()) && w->isVisible(); }));
        return w;
    }
    template <typename T> static T *in(QWidget *w, const QString &name) { return w->findChild<T *>(name); }

    // Per group of the list: its caption, its judgement and its members' "name (number)" and places.
    static QStringList listed(DuplicatesWindow *w)
    {
        QStringList out;
        for (int g = 0; g < w->list()->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = w->list()->topLevelItem(g);
            QString line = group->text(0) + u'|' + group->text(2);
            for (int m = 0; m < group->childCount(); ++m)
                line += u'|' + group->child(m)->text(0) + u'@' + group->child(m)->text(1);
            out << line;
        }
        return out;
    }

    static int rowOf(DuplicatesWindow *w, const QString &caption)
    {
        for (int row = 0; row < w->fieldTable()->rowCount(); ++row) {
            if (w->fieldTable()->verticalHeaderItem(row)->text() == caption)
                return row;
        }
        return -1;
    }

    void showPerson(const QStringList &captions)
    {
        QTreeWidgetItem *it = item(captions);
        ASSERT_NE(it, nullptr);
        tree()->setCurrentItem(it);
        h.window().treeModel()->showPerson(it);
        ASSERT_EQ(h.window().currentPerson().itemNumber(), TreeModel::numberOf(it));
    }
};

TEST_F(DuplicatesGui, ToolsPageFindsMergesWithAChosenValueAndUndoes)
{
    open();
    // The record about to go is the one the pages show.
    showPerson({QStringLiteral("我"), QStringLiteral("同事"), QStringLiteral("张三")});
    h.find<QPushButton>(QStringLiteral("查找重复人员按钮"))->click();
    DuplicatesWindow *w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("查找重复人员窗口"));
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(in<QLabel>(w, QStringLiteral("查找范围标签"))->text(), QStringLiteral("查找范围：整个数据库"));
    const QStringList before = {
        QStringLiteral("张三（2人）|电话或电邮相同|张三（编号21）@我/同学/张三|张 三（编号22）@我/同事/张三"),
        QStringLiteral("李四（2人）|可能重复（仅姓名相同）|李四（编号24）@我/亲戚/李四|李四（编号25）@我/亲戚/李四"),
    };
    EXPECT_EQ(listed(w), before);
    EXPECT_FALSE(in<QLabel>(w, QStringLiteral("无重复人员标签"))->isVisible());

    // 22 stays; the job comes from 21.
    MainWindowHarness::clickBox(in<QRadioButton>(w, QStringLiteral("保留记录单选框2")));
    ASSERT_EQ(w->survivor(), 22);
    const int jobRow = rowOf(w, QStringLiteral("职业"));
    ASSERT_GE(jobRow, 0);
    EXPECT_EQ(rowOf(w, QStringLiteral("一般备注")), -1) << "notes are joined, not chosen";
    auto *teacher = in<QRadioButton>(w, QStringLiteral("保留值单选框%1_1").arg(jobRow + 1));
    auto *doctor = in<QRadioButton>(w, QStringLiteral("保留值单选框%1_2").arg(jobRow + 1));
    ASSERT_TRUE(teacher && doctor);
    EXPECT_EQ(teacher->text(), QStringLiteral("教师"));
    EXPECT_TRUE(doctor->isChecked()) << "the survivor's value is the default";
    MainWindowHarness::clickBox(teacher);
    ASSERT_TRUE(teacher->isChecked());

    in<QPushButton>(w, QStringLiteral("合并按钮"))->click();
    EXPECT_FALSE(exists(21));
    EXPECT_EQ(field(22, F::职业), QStringLiteral("教师"));
    EXPECT_EQ(field(22, F::一般备注), QStringLiteral("在医院工作\n大学同学"));
    // The survivor stands in both groups; the other record is nowhere in the tree.
    EXPECT_EQ(numberAt({QStringLiteral("我"), QStringLiteral("同学"), QStringLiteral("张三")}), 22);
    EXPECT_EQ(numberAt({QStringLiteral("我"), QStringLiteral("同事"), QStringLiteral("张三")}), 22);
    EXPECT_TRUE(h.window().treeModel()->instancesOf(21).isEmpty());
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 22) << "the merged survivor is shown again";
    EXPECT_EQ(listed(w), QStringList{before[1]});
    EXPECT_TRUE(in<QPushButton>(w, QStringLiteral("撤销合并按钮"))->isEnabled());

    in<QPushButton>(w, QStringLiteral("撤销合并按钮"))->click();
    EXPECT_TRUE(exists(21));
    EXPECT_EQ(field(21, F::职业), QStringLiteral("教师"));
    EXPECT_EQ(field(22, F::职业), QStringLiteral("医生"));
    EXPECT_EQ(field(22, F::一般备注), QStringLiteral("在医院工作"));
    EXPECT_EQ(numberAt({QStringLiteral("我"), QStringLiteral("同学"), QStringLiteral("张三")}), 21);
    EXPECT_EQ(numberAt({QStringLiteral("我"), QStringLiteral("同事"), QStringLiteral("张三")}), 22);
    // The records put back are in their places in the record order: the list is as it was.
    EXPECT_EQ(listed(w), before);
    EXPECT_FALSE(in<QPushButton>(w, QStringLiteral("撤销合并按钮"))->isEnabled());
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST_F(DuplicatesGui, RemovedShownPersonGivesWayToTheSurvivor)
{
    open();
    showPerson({QStringLiteral("我"), QStringLiteral("同学"), QStringLiteral("张三")});
    h.window().findDuplicates();
    DuplicatesWindow *w = window();
    ASSERT_NE(w, nullptr);
    MainWindowHarness::clickBox(in<QRadioButton>(w, QStringLiteral("保留记录单选框2")));
    in<QPushButton>(w, QStringLiteral("合并按钮"))->click();
    ASSERT_FALSE(exists(21));
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 22);
    EXPECT_EQ(TreeModel::numberOf(tree()->currentItem()), 22);
    EXPECT_EQ(h.window().statusText(0), QStringLiteral("当前人员路径：我/同学/张三"));
    // The undo survives closing and reopening the window while the database stays open.
    w->close();
    ASSERT_TRUE(waitFor([&] { return !h.window().duplicatesWindow(); }));
    h.window().findDuplicates();
    w = window();
    ASSERT_NE(w, nullptr);
    in<QPushButton>(w, QStringLiteral("撤销合并按钮"))->click();
    EXPECT_TRUE(exists(21));
    EXPECT_EQ(numberAt({QStringLiteral("我"), QStringLiteral("同学"), QStringLiteral("张三")}), 21);
}

TEST_F(DuplicatesGui, ClosingTheDatabaseDropsTheLastMerge)
{
    open();
    h.window().findDuplicates();
    DuplicatesWindow *w = window();
    ASSERT_NE(w, nullptr);
    in<QPushButton>(w, QStringLiteral("合并按钮"))->click();
    ASSERT_FALSE(exists(22));
    w->close();
    ASSERT_TRUE(waitFor([&] { return !h.window().duplicatesWindow(); }));
    // The same file opened again starts afresh: the merge stays, with nothing left to undo.
    h.dialogs.fileNames.push_back(h.window().state().databasePath);
    h.window().openDatabase();
    ASSERT_TRUE(h.window().state().databaseOpen);
    ASSERT_TRUE(h.waitUntilActive());
    h.window().findDuplicates();
    w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(in<QPushButton>(w, QStringLiteral("撤销合并按钮"))->isEnabled());
    EXPECT_FALSE(exists(22));
    EXPECT_EQ(numberAt({QStringLiteral("我"), QStringLiteral("同事"), QStringLiteral("张三")}), 21);
}

TEST_F(DuplicatesGui, TreeMenuOfAGroupSearchesItsBranch)
{
    open(true);
    struct Case {
        const char *group;
        QStringList expected;
    } cases[] = {
        {"同学",
         {QStringLiteral("张三（2人）|电话或电邮相同|张三（编号21）@我/同学/张三|张三（编号26）@我/同学/张三")}},
        {"亲戚",
         {QStringLiteral(
             "李四（2人）|可能重复（仅姓名相同）|李四（编号24）@我/亲戚/李四|李四（编号25）@我/亲戚/李四")}},
        {"同事", {}},
    };
    for (const Case &c : cases) {
        const QString group = QString::fromUtf8(c.group);
        tree()->setCurrentItem(item({QStringLiteral("我"), group}));
        h.window().treeEditor()->updateMenuState();
        QAction *entry = h.window().treeEditor()->action(QStringLiteral("查找重复人员"));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isVisible()) << c.group;
        entry->trigger();
        DuplicatesWindow *w = window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(in<QLabel>(w, QStringLiteral("查找范围标签"))->text(),
                  QStringLiteral("查找范围：分组“%1”之下的人员").arg(group));
        EXPECT_EQ(listed(w), c.expected) << c.group;
        EXPECT_EQ(in<QLabel>(w, QStringLiteral("无重复人员标签"))->isVisibleTo(w), c.expected.isEmpty()) << c.group;
        EXPECT_EQ(in<QLabel>(w, QStringLiteral("无重复人员标签"))->text(), QStringLiteral("没有发现重复人员。"));
        EXPECT_EQ(in<QPushButton>(w, QStringLiteral("合并按钮"))->isEnabled(), !c.expected.isEmpty()) << c.group;
        w->close();
        ASSERT_TRUE(waitFor([&] { return !h.window().duplicatesWindow(); }));
    }
    // A person's menu has no such entry.
    tree()->setCurrentItem(item({QStringLiteral("我"), QStringLiteral("同事"), QStringLiteral("张三")}));
    h.window().treeEditor()->updateMenuState();
    EXPECT_FALSE(h.window().treeEditor()->action(QStringLiteral("查找重复人员"))->isVisible());
}

TEST_F(DuplicatesGui, RefusalsExplainAndChangeNothing)
{
    open();
    h.window().findDuplicates();
    DuplicatesWindow *w = window();
    ASSERT_NE(w, nullptr);
    // One of the group went after the search: the merge is refused.
    {
        TreeStore t(store());
        ASSERT_TRUE(t.writeChildren(3, QByteArray()));
        store().goFirst();
        ASSERT_TRUE(store().findRecord(22) && store().markDeleted() && store().purgeDeleted());
    }
    const int records = store().recordCount();
    h.dialogs.messageAnswers.push_back(MessageAnswer::Ok);
    in<QPushButton>(w, QStringLiteral("合并按钮"))->click();
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_TRUE(h.dialogs.messages.back().text.contains(QStringLiteral("已不在数据库中")));
    EXPECT_EQ(store().recordCount(), records);
    EXPECT_EQ(field(21, F::职业), QStringLiteral("教师"));

    // A merge that was written over cannot be undone.
    in<QPushButton>(w, QStringLiteral("重新查找按钮"))->click();
    ASSERT_EQ(listed(w).size(), 1);
    in<QPushButton>(w, QStringLiteral("合并按钮"))->click();
    ASSERT_FALSE(exists(25));
    ASSERT_TRUE(TreeStore(store()).writeCaption(23, QStringLiteral("王五五")));
    h.dialogs.messageAnswers.push_back(MessageAnswer::Ok);
    in<QPushButton>(w, QStringLiteral("撤销合并按钮"))->click();
    ASSERT_EQ(h.dialogs.messages.size(), 2u);
    EXPECT_TRUE(h.dialogs.messages.back().text.contains(QStringLiteral("不能再撤销")));
    EXPECT_FALSE(exists(25));
    EXPECT_FALSE(in<QPushButton>(w, QStringLiteral("撤销合并按钮"))->isEnabled());
}

} // namespace
