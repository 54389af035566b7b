// The filter box over the main tree, driven through the real main window: real tree control, real database files,
// scripted dialogs, the keyboard as a user types.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "store/PersonStore.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeFilterBox.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"
#include "workspace/CurrentPerson.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

class TreeFilterGui : public ::testing::Test
{
protected:
    MainWindowHarness h;
    QString m_path;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.writeSetting(SettingKey::AutoReminder, QStringLiteral("假"));
        h.start();
        // 我 (top 1) lists the group 亲人, which lists the group 表亲 with 李四, and 张三, who lists 李四 as well;
        // the group 同事 (top 2) lists 王乐 and 赵六.
        DatabaseBuilder db(h.dataPath(QStringLiteral("filter.edb")));
        db.person(1, QStringLiteral("我"), Gender::Male, 1).children({10, 20});
        db.group(10, QStringLiteral("亲人")).children({11});
        db.group(11, QStringLiteral("表亲")).children({12});
        db.person(12, QStringLiteral("李四"), Gender::Female).with(F::姓名, QStringLiteral("李四"));
        db.person(20, QStringLiteral("张三"), Gender::Male).children({12}).with(F::姓名, QStringLiteral("张三"));
        db.group(30, QStringLiteral("同事"), 2).children({31, 32});
        db.person(31, QStringLiteral("小王"), Gender::Male).with(F::姓名, QStringLiteral("王乐"));
        db.person(32, QStringLiteral("赵六"), Gender::Male).with(F::姓名, QStringLiteral("赵六"));
        m_path = db.close();
        h.dialogs.fileNames.push_back(m_path);
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
    }

    RelationTreeWidget *tree() { return h.window().treeModel()->mainTree(); }
    TreeFilterBox *box() { return h.find<TreeFilterBox>("树筛选框"); }

    // Every item a user sees: not hidden, under expanded parents; as paths of captions, in display order.
    QStringList shown()
    {
        QStringList paths;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            bool visible = !(*it)->isHidden() && !TreeModel::isPlaceholder(*it);
            for (QTreeWidgetItem *p = (*it)->parent(); p && visible; p = p->parent())
                visible = p->isExpanded() && !p->isHidden();
            if (visible)
                paths << TreeModel::pathOf(*it);
        }
        return paths;
    }
    int hiddenCount()
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(tree(), QTreeWidgetItemIterator::Hidden); *it; ++it)
            ++n;
        return n;
    }
    // Types into the focused widget as a keyboard or an input method delivers each character.
    void type(const QString &text)
    {
        for (QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            // The box keeps the focus while the tree changes under it.
            ASSERT_EQ(QApplication::focusWidget(), box()) << "after " << QString(c).toStdString();
        }
    }
    void enterBox()
    {
        tree()->setFocus();
        ASSERT_TRUE(waitFor([&] { return tree()->hasFocus(); }));
        QTest::keyClick(tree(), Qt::Key_Slash, Qt::NoModifier);
        ASSERT_TRUE(waitFor([&] { return box()->hasFocus(); }));
    }
    QTreeWidgetItem *itemAt(const QString &path)
    {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            if (TreeModel::pathOf(*it) == path)
                return *it;
        return nullptr;
    }
    int itemCount()
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            ++n;
        return n;
    }
    QByteArray fileHash()
    {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
};

TEST_F(TreeFilterGui, TypingShowsTheHitsOnTheirPathsByNameCaptionOrPinyin)
{
    const QStringList before = shown();
    ASSERT_EQ(before, QStringList({"我", "我/亲人", "我/张三", "同事", "同事/小王", "同事/赵六"}));
    const QByteArray stored = fileHash();
    struct Case {
        QString typed;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        // 李四 sits under 表亲, which no one had opened, and under 张三: the path with fewer persons is shown.
        {"ls", {"我", "我/亲人", "我/亲人/表亲", "我/亲人/表亲/李四"}},
        {"lisi", {"我", "我/亲人", "我/亲人/表亲", "我/亲人/表亲/李四"}},
        {"zs", {"我", "我/张三"}},
        {"ZhangS", {"我", "我/张三"}},
        {"同", {"同事"}},                // a group by its caption, shown closed
        {"王乐", {"同事", "同事/小王"}}, // a person by "姓名", not by caption
        {"wangle", {"同事", "同事/小王"}},
        {"六", {"同事", "同事/赵六"}},
    };
    for (const Case &c : cases) {
        enterBox();
        box()->selectAll();
        type(c.typed);
        EXPECT_EQ(shown(), c.expected) << c.typed.toStdString();
        EXPECT_EQ(box()->shownCount(), 1) << c.typed.toStdString();
        EXPECT_FALSE(h.find<QLabel>("树筛选提示")->isVisible());
    }
    // Nothing found: an empty tree and a word why.
    box()->selectAll();
    type("无此人");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(h.find<QLabel>("树筛选提示")->isVisible());
    EXPECT_EQ(h.find<QLabel>("树筛选提示")->text(), QStringLiteral("没有符合的项目。"));
    // Emptying the box brings the tree back as it was.
    box()->selectAll();
    QTest::keyClick(box(), Qt::Key_Backspace);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(hiddenCount(), 0);
    EXPECT_EQ(fileHash(), stored);
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(TreeFilterGui, EscapeRestoresTheExpansionTheUserHad)
{
    tree()->topLevelItem(1)->setExpanded(false); // the user closed 同事
    const QStringList before = shown();
    ASSERT_EQ(before, QStringList({"我", "我/亲人", "我/张三", "同事"}));
    enterBox();
    type("zl");
    EXPECT_EQ(shown(), QStringList({"同事", "同事/赵六"}));
    type("x"); // nothing found
    EXPECT_TRUE(shown().isEmpty());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box(), Qt::Key_Backspace);
    type("ls");
    EXPECT_EQ(shown(), QStringList({"我", "我/亲人", "我/亲人/表亲", "我/亲人/表亲/李四"}));
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_TRUE(box()->text().isEmpty());
    EXPECT_FALSE(box()->isFiltering());
    // 亲人 was opened by the filter and is closed again; 同事 stays closed as the user left it.
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(hiddenCount(), 0);
    // A second Esc in the empty box hands the focus back to the tree.
    EXPECT_TRUE(box()->hasFocus());
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return tree()->hasFocus(); }));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(TreeFilterGui, EnterGoesToTheFirstHitAndShowsThePerson)
{
    enterBox();
    type("si"); // 张三 (san) does not sound like it; 李四 (si) does
    ASSERT_EQ(box()->shownCount(), 1);
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 12);
    EXPECT_TRUE(box()->text().isEmpty());
    EXPECT_EQ(hiddenCount(), 0);
    ASSERT_TRUE(tree()->currentItem());
    EXPECT_EQ(TreeModel::pathOf(tree()->currentItem()), QStringLiteral("我/亲人/表亲/李四"));
    EXPECT_TRUE(waitFor([&] { return tree()->hasFocus(); }));
    // Several hits: the first as the tree shows them.
    enterBox();
    type("s"); // 李四 (si), 张三 (san) and 同事 (shi), in this order in the tree
    EXPECT_EQ(box()->shownCount(), 3);
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(TreeModel::pathOf(tree()->currentItem()), QStringLiteral("我/亲人/表亲/李四"));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(TreeFilterGui, CtrlFTakesTheBoxFromAnywhereAndDownLeadsIntoTheTree)
{
    tree()->setFocus();
    ASSERT_TRUE(waitFor([&] { return tree()->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return box()->hasFocus(); }));
    type("zl");
    QTest::keyClick(box(), Qt::Key_Down);
    EXPECT_TRUE(waitFor([&] { return tree()->hasFocus(); }));
    ASSERT_TRUE(tree()->currentItem());
    EXPECT_EQ(TreeModel::pathOf(tree()->currentItem()), QStringLiteral("同事/赵六"));
    // Ctrl+F again selects what was typed, so that the next letters replace it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return box()->hasFocus(); }));
    EXPECT_EQ(box()->selectedText(), QStringLiteral("zl"));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(TreeFilterGui, TheTreeComesBackWholeBeforeAnythingChangesIt)
{
    // The user had chosen 赵六; the filter takes him out of the tree, Esc brings the choice back.
    QTreeWidgetItem *zhao = itemAt(QStringLiteral("同事/赵六"));
    const QRect r = tree()->visualItemRect(zhao);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(h.window().currentPerson().itemNumber(), 32);
    const QStringList before = shown();
    const int items = itemCount();
    enterBox();
    type("zs");
    ASSERT_EQ(shown(), QStringList({"我", "我/张三"}));
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(itemCount(), items);
    EXPECT_EQ(tree()->currentItem(), zhao);

    // A change of a record reaches every instance, those the filter had taken out included: the filter ends first.
    enterBox();
    type("ls"); // loads 亲人/表亲 and shows 李四 there
    h.window().treeModel()->setCaptionOfInstances(20, QStringLiteral("张三丰"));
    EXPECT_FALSE(box()->isFiltering());
    EXPECT_TRUE(box()->text().isEmpty());
    QStringList renamed = before;
    renamed.replaceInStrings(QStringLiteral("张三"), QStringLiteral("张三丰"));
    EXPECT_EQ(shown(), renamed);
    const int loaded = itemCount();
    EXPECT_EQ(loaded, items + 1); // 亲人's placeholder became 表亲 with 李四

    // A right-click opens the tree menu on the whole tree, on the item clicked.
    enterBox();
    type("wangle");
    QTreeWidgetItem *wang = itemAt(QStringLiteral("同事/小王"));
    ASSERT_TRUE(wang);
    QMenu *menu = h.window().treeEditor()->menu();
    bool shownWhole = false;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        shownWhole = !box()->isFiltering() && itemCount() == loaded;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    const QRect w = tree()->visualItemRect(wang);
    QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, w.topLeft() + QPoint(30, w.height() / 2));
    EXPECT_TRUE(waitFor([&] { return shownWhole && !menu->isVisible(); }));
    EXPECT_EQ(tree()->currentItem(), wang);
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 31);
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(TreeFilterGui, OpeningAnotherDatabaseEmptiesTheBox)
{
    enterBox();
    type("zs");
    ASSERT_TRUE(box()->isFiltering());
    DatabaseBuilder other(h.dataPath(QStringLiteral("other.edb")));
    other.person(1, QStringLiteral("我"), Gender::Male, 1).children({2});
    other.person(2, QStringLiteral("张三"), Gender::Male);
    h.dialogs.fileNames.push_back(other.close());
    h.window().openDatabase();
    ASSERT_TRUE(h.window().state().databaseOpen);
    EXPECT_FALSE(box()->isFiltering());
    EXPECT_TRUE(box()->text().isEmpty());
    EXPECT_EQ(shown(), QStringList({"我", "我/张三"}));
    EXPECT_EQ(hiddenCount(), 0);
    // The new file is the one filtered.
    enterBox();
    type("zs");
    EXPECT_EQ(shown(), QStringList({"我", "我/张三"}));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

} // namespace

namespace
{

TEST(TreeFilterWithoutDatabase, TypingSaysAFileIsNeeded)
{
    MainWindowHarness h;
    h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
    h.start();
    ASSERT_FALSE(h.window().state().databaseOpen);
    TreeFilterBox *box = h.find<TreeFilterBox>("树筛选框");
    box->setText(QStringLiteral("zs"));
    QLabel *hint = h.find<QLabel>("树筛选提示");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("请打开一个数据库或新建一个数据库再筛选。"));
    EXPECT_FALSE(box->isFiltering());
    box->clear();
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

} // namespace
