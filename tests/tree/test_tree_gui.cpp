// The relationship tree driven through the real main window: real tree control, real database files, scripted
// dialogs.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"
#include "tree/TreeStore.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace yw;
using namespace yw::test;

namespace
{

struct Rec {
    int number;
    const char *caption;
    const char *gender; // "男", "女", "未知", "分组"
    int top;
    std::vector<int> children;
    QByteArray rawChildren = {};
};

class TreeGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.start();
    }

    QString makeDatabase(const QString &name, const std::vector<Rec> &records)
    {
        DatabaseBuilder db(h.dataPath(name));
        for (const Rec &r : records) {
            auto record = db.person(r.number, QString::fromUtf8(r.caption), QString::fromUtf8(r.gender), r.top);
            if (r.rawChildren.isEmpty())
                record.children(r.children);
            else
                record.rawChildren(r.rawChildren);
        }
        return db.close();
    }

    void open(const QString &path)
    {
        h.dialogs.fileNames.push_back(path);
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
    }

    RelationTreeWidget *tree() { return h.window().treeModel()->mainTree(); }
    TreeModel &model() { return *h.window().treeModel(); }
    TreeEditor &editor() { return *h.window().treeEditor(); }
    PersonStore &store() { return h.window().store(); }

    // The item reached by following captions from the top level; null when there is none.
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
        }
        return found;
    }

    static QStringList captionsUnder(QTreeWidgetItem *parent)
    {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i)
            out << parent->child(i)->text(0);
        return out;
    }

    QStringList topCaptions()
    {
        QStringList out;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            out << tree()->topLevelItem(i)->text(0);
        return out;
    }

    std::vector<int> storedChildren(int number)
    {
        TreeStore t(store());
        const auto r = t.record(number);
        return r ? childlist::decode(r->children) : std::vector<int>{-1};
    }

    void select(QTreeWidgetItem *it) { tree()->setCurrentItem(it); }

    // Types a caption into the open in-place editor and confirms it (or cancels with Escape).
    void typeCaption(const QString &text, bool confirm = true)
    {
        QLineEdit *edit = nullptr;
        ASSERT_TRUE(waitFor([&] { return (edit = tree()->findChild<QLineEdit *>()) && edit->isVisible(); }));
        if (confirm) {
            edit->selectAll();
            edit->insert(text);
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QTest::keyClick(edit, Qt::Key_Escape);
        }
        settle();
    }

    void expandAndLoad(QTreeWidgetItem *it)
    {
        it->setExpanded(true);
        ASSERT_TRUE(waitFor([&] { return TreeModel::stateOf(it) == TreeModel::ChildrenLoaded && it->isExpanded(); }));
    }

    void rightClick(QTreeWidgetItem *it)
    {
        const QRect r = tree()->visualItemRect(it);
        QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
        settle();
    }
};

const char *Male = "男";
const char *Female = "女";
const char *Group = "分组";

} // namespace

TEST_F(TreeGui, OpeningShowsTopLevelItemsAndTheirChildrenFromTheEncoding)
{
    open(makeDatabase(QStringLiteral("a.edb"), {{1, "我", Male, 1, {5, 7}},
                                                {4, "第三", Group, 4, {99}}, // lists only a missing record
                                                {2, "第二", Group, 2, {7}, QByteArray("\x07\x00\x00\x00\x05\x00", 6)},
                                                {5, "五", Female, 0, {}},
                                                {7, "七", Male, 0, {5}}}));
    EXPECT_EQ(topCaptions(), (QStringList{QStringLiteral("我"), QStringLiteral("第二"), QStringLiteral("第三")}));
    QTreeWidgetItem *root = tree()->topLevelItem(0);
    EXPECT_EQ(captionsUnder(root), (QStringList{QStringLiteral("五"), QStringLiteral("七")}));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(TreeModel::valueOf(root), 12);
    // Children of the top level are made unloaded: 7 lists 5, so it carries a placeholder.
    EXPECT_EQ(TreeModel::valueOf(root->child(0)), 50);
    EXPECT_EQ(TreeModel::valueOf(root->child(1)), 71);
    EXPECT_EQ(root->child(1)->childCount(), 1);
    // A 6-byte list holds one child.
    EXPECT_EQ(captionsUnder(item({QStringLiteral("第二")})), QStringList{QStringLiteral("七")});
    // A list of missing records: loaded, and empty.
    QTreeWidgetItem *third = item({QStringLiteral("第三")});
    EXPECT_EQ(TreeModel::valueOf(third), 42);
    EXPECT_EQ(third->childCount(), 0);
    // Images by gender; an open group shows the open picture.
    EXPECT_EQ(TreeModel::imageOf(root->child(0)), TreeImage::Female);
    EXPECT_EQ(TreeModel::imageOf(item({QStringLiteral("第二")})), TreeImage::OpenGroup);
    // The first item is the current person.
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 1);
    EXPECT_EQ(h.window().statusText(0), QStringLiteral("当前人员路径：我"));
}

TEST_F(TreeGui, ACycleIsExpandedLevelByLevelAndLoadsOnce)
{
    open(makeDatabase(
        QStringLiteral("cycle.edb"),
        {{1, "我", Male, 1, {2}}, {2, "甲", Group, 0, {3}}, {3, "乙", Male, 0, {2, 4}}, {4, "丙", Female, 0, {}}}));
    QTreeWidgetItem *a = item({QStringLiteral("我"), QStringLiteral("甲")});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(TreeModel::stateOf(a), TreeModel::ChildrenPending);
    // Two requests before the timer runs: one load.
    a->setExpanded(true);
    a->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return TreeModel::stateOf(a) == TreeModel::ChildrenLoaded; }));
    settle();
    EXPECT_EQ(captionsUnder(a), QStringList{QStringLiteral("乙")});
    EXPECT_EQ(TreeModel::imageOf(a), TreeImage::OpenGroup);
    QTreeWidgetItem *b = a->child(0);
    expandAndLoad(b);
    EXPECT_EQ(captionsUnder(b), (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
    QTreeWidgetItem *again = b->child(0);
    expandAndLoad(again);
    EXPECT_EQ(captionsUnder(again), QStringList{QStringLiteral("乙")});
    // Collapsing a group shows the closed picture again.
    a->setExpanded(false);
    EXPECT_EQ(TreeModel::imageOf(a), TreeImage::Group);
}

TEST_F(TreeGui, ARecordUnderTwoParentsIsShownAndRenamedInBoth)
{
    open(makeDatabase(QStringLiteral("two.edb"), {{1, "我", Male, 1, {2, 3}},
                                                  {2, "同学", Group, 0, {9}},
                                                  {3, "同事", Group, 0, {9}},
                                                  {9, "老王", Male, 0, {}}}));
    expandAndLoad(item({QStringLiteral("我"), QStringLiteral("同学")}));
    expandAndLoad(item({QStringLiteral("我"), QStringLiteral("同事")}));
    QTreeWidgetItem *one = item({QStringLiteral("我"), QStringLiteral("同学"), QStringLiteral("老王")});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(model().instancesOf(9).size(), 2);
    select(one);
    editor().rename();
    typeCaption(QStringLiteral("  王大哥  "));
    EXPECT_NE(item({QStringLiteral("我"), QStringLiteral("同事"), QStringLiteral("王大哥")}), nullptr);
    EXPECT_EQ(one->text(0), QStringLiteral("王大哥"));
    ASSERT_TRUE(store().findRecord(9));
    EXPECT_EQ(store().read(F::项目名称).toString(), QStringLiteral("王大哥"));

    // Cancelling a rename, or keeping the caption, writes nothing.
    select(one);
    editor().rename();
    typeCaption({}, false);
    EXPECT_EQ(one->text(0), QStringLiteral("王大哥"));
    EXPECT_EQ(editor().pendingEdit(), TreeEditor::EditKind::None);
}

TEST_F(TreeGui, AddingAChildUpdatesEveryInstance)
{
    open(makeDatabase(QStringLiteral("add.edb"), {{1, "我", Male, 1, {2, 3}},
                                                  {2, "家", Group, 0, {9}},
                                                  {3, "单位", Group, 0, {9, 4}},
                                                  {9, "小李", Female, 0, {}},
                                                  {4, "小赵", Male, 0, {}}}));
    QTreeWidgetItem *home = item({QStringLiteral("我"), QStringLiteral("家")});
    expandAndLoad(home);
    expandAndLoad(item({QStringLiteral("我"), QStringLiteral("单位")}));
    QTreeWidgetItem *here = home->child(0);
    QTreeWidgetItem *there = item({QStringLiteral("我"), QStringLiteral("单位"), QStringLiteral("小李")});
    select(here);
    editor().addChild(TreeEditor::AddKind::Male);
    EXPECT_EQ(editor().pendingEdit(), TreeEditor::EditKind::AddPerson);
    EXPECT_EQ(here->child(0)->text(0), QStringLiteral("   "));
    EXPECT_TRUE(here->isExpanded());
    typeCaption(QStringLiteral("小小李"));
    EXPECT_EQ(captionsUnder(here), QStringList{QStringLiteral("小小李")});
    // The other instance had no children: it gains an expand button.
    EXPECT_EQ(TreeModel::stateOf(there), TreeModel::ChildrenPending);
    EXPECT_EQ(there->childCount(), 1);
    EXPECT_EQ(storedChildren(9), std::vector<int>{10});
    ASSERT_TRUE(store().findRecord(10));
    EXPECT_EQ(store().read(F::姓名).toString(), QStringLiteral("小小李")); // "姓名" starts as the caption
    EXPECT_EQ(store().read(F::性别).toString(), Gender::Male);
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 10);

    // A second child: the other instance, now loaded, receives it too; an empty name becomes "未命名".
    expandAndLoad(there);
    select(here);
    editor().addChild(TreeEditor::AddKind::Female);
    typeCaption({}, false);
    EXPECT_EQ(captionsUnder(here), (QStringList{QStringLiteral("小小李"), QStringLiteral("未命名")}));
    EXPECT_EQ(captionsUnder(there), (QStringList{QStringLiteral("小小李"), QStringLiteral("未命名")}));
    EXPECT_EQ(storedChildren(9), (std::vector<int>{10, 11}));
}

TEST_F(TreeGui, SiblingOfATopLevelItemTakesTheNextPosition)
{
    open(makeDatabase(QStringLiteral("sib.edb"), {{1, "我", Male, 1, {}}, {2, "外", Group, 3, {}}}));
    select(tree()->topLevelItem(1));
    editor().addSibling(TreeEditor::AddKind::Group);
    typeCaption(QStringLiteral("新组"));
    EXPECT_EQ(topCaptions(), (QStringList{QStringLiteral("我"), QStringLiteral("外"), QStringLiteral("新组")}));
    ASSERT_TRUE(store().findRecord(3));
    EXPECT_EQ(store().read(F::顶层位置号).toInt(), 4);
    EXPECT_EQ(store().read(F::性别).toString(), Gender::Group);
}

TEST_F(TreeGui, CommonGroupsGetConsecutiveNumbers)
{
    open(makeDatabase(QStringLiteral("cg.edb"), {{1, "我", Male, 1, {}}, {20, "某人", Male, 2, {}}}));
    QTreeWidgetItem *person = tree()->topLevelItem(1);
    select(person);
    editor().addCommonGroups();
    EXPECT_EQ(captionsUnder(person),
              (QStringList{QStringLiteral("亲人"), QStringLiteral("朋友"), QStringLiteral("同事")}));
    EXPECT_EQ(storedChildren(20), (std::vector<int>{21, 22, 23}));
    EXPECT_TRUE(person->isExpanded());
    EXPECT_EQ(TreeModel::imageOf(person->child(0)), TreeImage::Group);
}

TEST_F(TreeGui, GenderChangeRedrawsEveryInstance)
{
    open(makeDatabase(QStringLiteral("g.edb"),
                      {{1, "我", Male, 1, {9, 2}}, {2, "组", Group, 0, {9}}, {9, "阿明", Male, 0, {}}}));
    expandAndLoad(item({QStringLiteral("我"), QStringLiteral("组")}));
    select(item({QStringLiteral("我"), QStringLiteral("阿明")}));
    editor().changeGender(Gender::Female);
    for (QTreeWidgetItem *it : model().instancesOf(9))
        EXPECT_EQ(TreeModel::imageOf(it), TreeImage::Female);
    ASSERT_TRUE(store().findRecord(9));
    EXPECT_EQ(store().read(F::性别).toString(), Gender::Female);
}

TEST_F(TreeGui, CutAndUndoPutItemsBackWhereTheyWere)
{
    open(makeDatabase(
        QStringLiteral("cut.edb"),
        {{1, "我", Male, 1, {}}, {2, "二", Group, 2, {5}}, {3, "三", Group, 3, {}}, {5, "独子", Male, 0, {}}}));
    // The second of three top-level items comes back between the others.
    select(tree()->topLevelItem(1));
    editor().cutItem();
    EXPECT_EQ(topCaptions(), (QStringList{QStringLiteral("我"), QStringLiteral("三")}));
    EXPECT_EQ(editor().clipboard().mode, TreeClipboard::Cut);
    editor().undoCut();
    EXPECT_EQ(topCaptions(), (QStringList{QStringLiteral("我"), QStringLiteral("二"), QStringLiteral("三")}));
    EXPECT_EQ(TreeModel::valueOf(tree()->topLevelItem(1)), 21);
    // The last one comes back last.
    select(tree()->topLevelItem(2));
    editor().cutItem();
    editor().undoCut();
    EXPECT_EQ(topCaptions(), (QStringList{QStringLiteral("我"), QStringLiteral("二"), QStringLiteral("三")}));
    // An only child: the parent loses its expand button and gets it back, collapsed.
    QTreeWidgetItem *two = tree()->topLevelItem(1);
    expandAndLoad(two);
    select(two->child(0));
    editor().cutItem();
    EXPECT_EQ(TreeModel::valueOf(two), 20);
    EXPECT_EQ(two->childCount(), 0);
    editor().undoCut();
    EXPECT_EQ(TreeModel::valueOf(two), 21);
    EXPECT_FALSE(two->isExpanded());
    EXPECT_EQ(storedChildren(2), std::vector<int>{5});
    // The first item cannot be cut.
    select(tree()->topLevelItem(0));
    editor().cutItem();
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("首项目不支持剪切。"));
}

TEST_F(TreeGui, PastesAreRefusedWhereTheyWouldRepeatAnItem)
{
    open(makeDatabase(
        QStringLiteral("paste.edb"),
        {{1, "我", Male, 1, {2, 3}}, {2, "甲组", Group, 0, {9}}, {3, "乙组", Group, 0, {}}, {9, "某", Male, 0, {}}}));
    QTreeWidgetItem *groupA = item({QStringLiteral("我"), QStringLiteral("甲组")});
    expandAndLoad(groupA);
    select(groupA->child(0));
    editor().copyItem();
    select(groupA->child(0));
    editor().pasteAsChild();
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("即将粘贴的项目与目标项为同一项目，不支持重复粘贴"));
    select(groupA);
    editor().pasteAsChild();
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("子级项目中含有即将粘贴的项目，不支持重复粘贴"));
    select(groupA->child(0));
    // The refusal is shown over a tree that draws itself and with the ordinary cursor.
    bool frozenDuringMessage = true;
    h.dialogs.onMessage = [&](const ScriptedDialogs::Message &) {
        frozenDuringMessage = !tree()->updatesEnabled() || QApplication::overrideCursor() != nullptr;
    };
    editor().pasteBefore();
    h.dialogs.onMessage = nullptr;
    EXPECT_FALSE(frozenDuringMessage);
    EXPECT_TRUE(tree()->updatesEnabled());
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("同级项目中已有将粘贴项目，不支持重复粘贴"));
    EXPECT_EQ(editor().clipboard().mode, TreeClipboard::Copy);
    select(tree()->topLevelItem(0));
    editor().pasteBefore();
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("不支持粘贴到首项目前。"));

    // A copy pasted into another group is a link: one record, two items.
    QTreeWidgetItem *groupB = item({QStringLiteral("我"), QStringLiteral("乙组")});
    select(groupB);
    editor().pasteAsChild();
    EXPECT_EQ(editor().clipboard().mode, TreeClipboard::Empty);
    EXPECT_EQ(storedChildren(3), std::vector<int>{9});
    expandAndLoad(groupB);
    EXPECT_EQ(captionsUnder(groupB), QStringList{QStringLiteral("某")});
    EXPECT_EQ(store().recordCount(), 4);
}

TEST_F(TreeGui, DeletingABranchKeepsWhatIsStillReachable)
{
    open(makeDatabase(QStringLiteral("del.edb"), {{30, "孤儿", Male, 0, {31}}, // unreachable already
                                                  {31, "孤儿的孩子", Male, 0, {}},
                                                  {1, "我", Male, 1, {2, 3}},
                                                  {2, "要删的组", Group, 0, {9, 10}},
                                                  {3, "留下的组", Group, 0, {9}},
                                                  {9, "共享的人", Male, 0, {11}},
                                                  {10, "只在这里", Female, 0, {}},
                                                  {11, "共享的孩子", Male, 0, {}}}));
    QTreeWidgetItem *doomed = item({QStringLiteral("我"), QStringLiteral("要删的组")});
    select(doomed);
    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes);
    editor().deleteBranch();
    EXPECT_EQ(captionsUnder(tree()->topLevelItem(0)), QStringList{QStringLiteral("留下的组")});
    std::vector<int> left;
    store().scan({F::项目编号}, [&](const ScanRow &r) {
        left.push_back(r.integer(0));
        return true;
    });
    EXPECT_EQ(left, (std::vector<int>{1, 3, 9, 11}));
    select(tree()->topLevelItem(0));
    editor().deleteBranch();
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("首项目不支持删除。"));
}

TEST_F(TreeGui, DeletingABranchOfSeveralItemsAsksFirstAndNamesWhatGoes)
{
    open(makeDatabase(QStringLiteral("ask.edb"), {{1, "我", Male, 1, {2, 3, 4, 5}},
                                                  {2, "客户组", Group, 0, {6, 7, 8}},
                                                  {3, "空组", Group, 0, {}},
                                                  {4, "单人", Male, 0, {}},
                                                  {5, "挂一个共享的组", Group, 0, {8}},
                                                  {6, "甲", Male, 0, {}},
                                                  {7, "乙子组", Group, 0, {9}},
                                                  {8, "共享的人", Female, 0, {}},
                                                  {9, "丙", Male, 0, {}}}));
    QTreeWidgetItem *me = tree()->topLevelItem(0);
    // More than the one item goes: the question names the persons and groups, defaults to "否", and "否" keeps all.
    select(item({QStringLiteral("我"), QStringLiteral("客户组")}));
    h.dialogs.messageAnswers.push_back(MessageAnswer::No);
    editor().deleteBranch();
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages.back().buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_TRUE(h.dialogs.lastText().contains(QStringLiteral("2个人员和2个分组")))
        << h.dialogs.lastText().toStdString();
    EXPECT_EQ(store().recordCount(), 9);
    EXPECT_EQ(captionsUnder(me).size(), 4);
    // A single person, an empty group, and a group whose only member is listed elsewhere go without a question.
    for (const char *caption : {"单人", "空组", "挂一个共享的组"}) {
        h.dialogs.clearRecords();
        select(item({QStringLiteral("我"), QString::fromUtf8(caption)}));
        editor().deleteBranch();
        EXPECT_TRUE(h.dialogs.messages.empty()) << caption;
        EXPECT_FALSE(captionsUnder(me).contains(QString::fromUtf8(caption))) << caption;
    }
    EXPECT_EQ(store().recordCount(), 6);
    EXPECT_EQ(h.dialogs.unexpected, 0);
}

TEST_F(TreeGui, MenuEntriesFollowTheClipboardAndTheItem)
{
    open(makeDatabase(QStringLiteral("menu.edb"), {{1, "我", Male, 1, {2}}, {2, "组", Group, 0, {}}}));
    auto visible = [&](const char *path) { return editor().action(QString::fromUtf8(path))->isVisible(); };
    auto enabled = [&](const char *path) { return editor().action(QString::fromUtf8(path))->isEnabled(); };
    select(tree()->topLevelItem(0));
    editor().updateMenuState();
    EXPECT_FALSE(enabled("剪切此项"));
    EXPECT_FALSE(enabled("删除此分支"));
    EXPECT_FALSE(enabled("粘贴到子项"));
    EXPECT_FALSE(visible("取消剪切"));
    EXPECT_TRUE(visible("改性别"));
    QTreeWidgetItem *group = tree()->topLevelItem(0)->child(0);
    select(group);
    editor().updateMenuState();
    EXPECT_FALSE(visible("改性别"));
    EXPECT_FALSE(visible("添加子级项目/通用组"));
    EXPECT_TRUE(enabled("剪切此项"));
    editor().copyItem();
    select(tree()->topLevelItem(0));
    editor().updateMenuState();
    EXPECT_TRUE(enabled("粘贴到子项"));
    EXPECT_FALSE(enabled("粘贴到此项前"));
    EXPECT_TRUE(enabled("粘贴到此项后"));
    // Any other edit forgets the copy.
    editor().addCommonGroups();
    EXPECT_EQ(editor().clipboard().mode, TreeClipboard::Empty);
    select(group);
    editor().cutItem();
    select(tree()->topLevelItem(0));
    editor().updateMenuState();
    EXPECT_TRUE(visible("取消剪切"));
    EXPECT_FALSE(visible("复制此项"));
    EXPECT_FALSE(visible("添加子级项目"));
    EXPECT_TRUE(visible("粘贴到子项"));
}

TEST_F(TreeGui, RightClickSelectsShowsAndOpensTheMenu)
{
    open(makeDatabase(QStringLiteral("rc.edb"),
                      {{1, "我", Male, 1, {5, 6}}, {5, "张三", Male, 0, {}}, {6, "李四", Female, 0, {}}}));
    QTreeWidgetItem *li = tree()->topLevelItem(0)->child(1);
    QMenu *menu = editor().menu();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { QTimer::singleShot(0, menu, &QMenu::close); });
    rightClick(li);
    EXPECT_EQ(tree()->currentItem(), li);
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 6);
    EXPECT_EQ(h.window().statusText(0), QStringLiteral("当前人员路径：我/李四"));
}

TEST_F(TreeGui, MouseSelectionShowsAPersonKeyboardSelectionDoesNot)
{
    open(makeDatabase(QStringLiteral("sel.edb"), {{1, "我", Male, 1, {5, 2, 6}},
                                                  {5, "张三", Male, 0, {}},
                                                  {2, "组", Group, 0, {}},
                                                  {6, "李四", Female, 0, {}}}));
    auto click = [&](QTreeWidgetItem *it) {
        const QRect r = tree()->visualItemRect(it);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
        settle();
    };
    QTreeWidgetItem *root = tree()->topLevelItem(0);
    click(root->child(0));
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 5);
    click(root->child(1)); // a group: selection moves, the pages stay
    EXPECT_EQ(tree()->currentItem(), root->child(1));
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 5);
    EXPECT_EQ(h.window().statusText(0), QStringLiteral("当前人员路径：我/张三"));
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Down);
    settle();
    EXPECT_EQ(tree()->currentItem(), root->child(2));
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 5);
    // A click on the item the keyboard selected shows that person.
    click(root->child(2));
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 6);
    EXPECT_EQ(h.window().statusText(0), QStringLiteral("当前人员路径：我/李四"));
}

TEST_F(TreeGui, GoToPathLoadsAndOpensTheWay)
{
    const QString path = makeDatabase(QStringLiteral("go.edb"), {{1, "我", Male, 1, {}},
                                                                 {2, "一层", Group, 2, {3}},
                                                                 {3, "二层", Group, 0, {4}},
                                                                 {4, "三层", Group, 0, {5}},
                                                                 {5, "目标", Female, 0, {}}});
    open(path);
    tree()->topLevelItem(1)->setExpanded(false);
    ASSERT_TRUE(model().goToPath({2, 3, 4, 5}));
    QTreeWidgetItem *target =
        item({QStringLiteral("一层"), QStringLiteral("二层"), QStringLiteral("三层"), QStringLiteral("目标")});
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(tree()->currentItem(), target);
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 5);
    EXPECT_EQ(h.window().statusText(0), QStringLiteral("当前人员路径：一层/二层/三层/目标"));
    EXPECT_EQ(TreeModel::imageOf(target->parent()), TreeImage::OpenGroup);
    EXPECT_EQ(TreeModel::imageOf(target->parent()->parent()), TreeImage::OpenGroup);

    // A person taken out of its parent after the path was taken: nothing is selected, the person stays.
    ASSERT_TRUE(TreeStore(store()).writeChildren(4, QByteArray()));
    model().buildTree();
    select(nullptr);
    EXPECT_FALSE(model().goToPath({2, 3, 4, 5}));
    EXPECT_EQ(tree()->currentItem(), nullptr);
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 5);
}

TEST_F(TreeGui, CutPendingAtCloseOrCrashIsBackAtTheNextOpening)
{
    const QString path = makeDatabase(QStringLiteral("pending.edb"),
                                      {{1, "我", Male, 1, {2}}, {2, "组", Group, 0, {9}}, {9, "人", Male, 0, {}}});
    open(path);
    QTreeWidgetItem *group = tree()->topLevelItem(0)->child(0);
    expandAndLoad(group);
    select(group->child(0));
    editor().cutItem();
    EXPECT_TRUE(storedChildren(2).empty());
    // A copy of the file as it is now stands for a program that died with the cut pending.
    const QString crashed = h.dataPath(QStringLiteral("crashed.edb"));
    ASSERT_TRUE(QFile::copy(path, crashed));

    // Closing through opening another file puts the cut back.
    open(crashed);
    EXPECT_EQ(storedChildren(2), std::vector<int>{9});
    open(path);
    EXPECT_EQ(storedChildren(2), std::vector<int>{9});
    expandAndLoad(tree()->topLevelItem(0)->child(0));
    EXPECT_EQ(captionsUnder(tree()->topLevelItem(0)->child(0)), QStringList{QStringLiteral("人")});
}

TEST_F(TreeGui, CutAndPasteMoveAnItemBesideAnother)
{
    open(makeDatabase(QStringLiteral("move.edb"), {{1, "我", Male, 1, {2, 3}},
                                                   {2, "甲组", Group, 0, {7}},
                                                   {3, "乙组", Group, 0, {8, 9}},
                                                   {7, "甲", Male, 0, {}},
                                                   {8, "乙", Male, 0, {}},
                                                   {9, "丙", Female, 0, {}},
                                                   {4, "顶二", Group, 2, {}}}));
    QTreeWidgetItem *groupA = item({QStringLiteral("我"), QStringLiteral("甲组")});
    QTreeWidgetItem *groupB = item({QStringLiteral("我"), QStringLiteral("乙组")});
    expandAndLoad(groupA);
    expandAndLoad(groupB);
    select(groupA->child(0));
    editor().cutItem();
    select(groupB->child(0));
    editor().pasteAfter();
    EXPECT_EQ(captionsUnder(groupB), (QStringList{QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("丙")}));
    EXPECT_EQ(storedChildren(3), (std::vector<int>{8, 7, 9}));
    EXPECT_TRUE(storedChildren(2).empty());
    // The paste finished the cut: nothing is put back at the next opening.
    EXPECT_FALSE(TreeStore(store()).pendingCut().has_value());

    // Copied to the top level, before the second top-level item.
    select(groupB->child(2));
    editor().copyItem();
    select(tree()->topLevelItem(1));
    editor().pasteBefore();
    EXPECT_EQ(topCaptions(), (QStringList{QStringLiteral("我"), QStringLiteral("丙"), QStringLiteral("顶二")}));
    EXPECT_EQ(tree()->currentItem(), tree()->topLevelItem(2));
    TreeStore t(store());
    EXPECT_EQ(t.record(9)->topPosition, 2);
    EXPECT_EQ(t.record(4)->topPosition, 3);
    // Pasting the same record beside it again at the top level is refused.
    select(tree()->topLevelItem(0));
    editor().copyItem();
    select(tree()->topLevelItem(2));
    editor().pasteAfter();
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("同级项目中已有将粘贴项目，不支持重复粘贴"));
}

TEST_F(TreeGui, TheSecondaryTreeIsACopyThatExpandsOnItsOwn)
{
    open(makeDatabase(QStringLiteral("second.edb"),
                      {{1, "我", Male, 1, {2}}, {2, "组", Group, 0, {5}}, {5, "某人", Male, 0, {}}}));
    RelationTreeWidget *second = h.window().secondaryTree();
    h.window().showSecondaryTree();
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(tree()->isVisible());
    QTreeWidgetItem *copy = second->topLevelItem(0)->child(0);
    ASSERT_EQ(copy->text(0), QStringLiteral("组"));
    EXPECT_TRUE(second->topLevelItem(0)->isExpanded());
    copy->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return TreeModel::stateOf(copy) == TreeModel::ChildrenLoaded; }));
    EXPECT_EQ(captionsUnder(copy), QStringList{QStringLiteral("某人")});
    // The main tree is as it was.
    EXPECT_EQ(TreeModel::stateOf(tree()->topLevelItem(0)->child(0)), TreeModel::ChildrenPending);
    // Selecting in the copy does not change the person; moving over it shows the hint.
    second->setCurrentItem(copy->child(0));
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 1);
    QTest::mouseMove(second->viewport(), QPoint(20, 20));
    settle();
    EXPECT_EQ(h.window().statusText(0), QStringLiteral(" 右击人际树项目，可选择单个或批量添加相应人员的电子邮箱。"));
    h.window().showMainTree();
    EXPECT_TRUE(tree()->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(h.window().statusText(0), QStringLiteral("当前人员路径：我"));
}

TEST_F(TreeGui, InstancesFollowEveryChangeOfTheTree)
{
    open(makeDatabase(
        QStringLiteral("inst.edb"),
        {{1, "我", Male, 1, {2, 3}}, {2, "甲组", Group, 0, {9}}, {3, "乙组", Group, 0, {}}, {9, "某", Male, 0, {}}}));
    EXPECT_TRUE(model().instancesOf(9).isEmpty()); // not loaded yet
    QTreeWidgetItem *groupA = item({QStringLiteral("我"), QStringLiteral("甲组")});
    expandAndLoad(groupA);
    EXPECT_EQ(model().instancesOf(9).size(), 1);
    select(groupA->child(0));
    editor().copyItem();
    QTreeWidgetItem *groupB = item({QStringLiteral("我"), QStringLiteral("乙组")});
    select(groupB);
    editor().pasteAsChild();
    expandAndLoad(groupB);
    EXPECT_EQ(model().instancesOf(9).size(), 2);
    // A new item gets its number when its name is confirmed.
    select(groupB);
    editor().addChild(TreeEditor::AddKind::Female);
    EXPECT_TRUE(model().instancesOf(10).isEmpty());
    typeCaption(QStringLiteral("新人"));
    ASSERT_EQ(model().instancesOf(10).size(), 1);
    EXPECT_EQ(model().instancesOf(10).first()->text(0), QStringLiteral("新人"));
    // Deleting a branch forgets its items.
    select(groupB);
    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes);
    editor().deleteBranch();
    EXPECT_EQ(model().instancesOf(9).size(), 1);
    EXPECT_TRUE(model().instancesOf(10).isEmpty());
    EXPECT_TRUE(model().instancesOf(3).isEmpty());
}

// --- regressions of faults seen with the window active, as on a desktop ------------------------------------------

TEST_F(TreeGui, RightClickWhileANameIsTypedOpensNoMenuAndStoresNothing)
{
    open(makeDatabase(QStringLiteral("typing.edb"),
                      {{1, "我", Male, 1, {5, 6}}, {5, "张三", Male, 0, {}}, {6, "李四", Female, 0, {}}}));
    QMenu *menu = editor().menu();
    int menusShown = 0;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        ++menusShown;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    QTreeWidgetItem *root = tree()->topLevelItem(0);
    QTreeWidgetItem *li = root->child(1);
    const int recordsBefore = store().recordCount();

    struct Case {
        const char *what;
        std::function<void()> start;
    };
    for (const Case &c : {Case{"a new person",
                               [&] {
                                   select(root);
                                   editor().addChild(TreeEditor::AddKind::Male);
                               }},
                          Case{"a rename", [&] {
                                   select(root->child(0));
                                   editor().rename();
                               }}}) {
        c.start();
        QLineEdit *edit = nullptr;
        ASSERT_TRUE(waitFor([&] { return (edit = tree()->findChild<QLineEdit *>()) && edit->isVisible(); })) << c.what;
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == edit; })) << c.what;
        QTreeWidgetItem *named = tree()->currentItem();
        edit->selectAll();
        edit->insert(QStringLiteral("王"));
        rightClick(li);
        EXPECT_EQ(menusShown, 0) << c.what;
        EXPECT_TRUE(tree()->isEditing()) << c.what;
        EXPECT_EQ(tree()->currentItem(), named) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), edit) << c.what;
        EXPECT_EQ(li->text(0), QStringLiteral("李四"));
        // Typing goes on where it was; only the confirmed name is stored.
        edit->insert(QStringLiteral("小二"));
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
        EXPECT_FALSE(tree()->isEditing());
        EXPECT_EQ(named->text(0), QStringLiteral("王小二")) << c.what;
        ASSERT_TRUE(store().findRecord(TreeModel::numberOf(named)));
        EXPECT_EQ(store().read(F::项目名称).toString(), QStringLiteral("王小二"));
    }
    EXPECT_EQ(store().recordCount(), recordsBefore + 1);
}

TEST_F(TreeGui, ShowingAPersonLeavesTheKeyboardInTheTree)
{
    open(makeDatabase(QStringLiteral("keys.edb"), {{1, "我", Male, 1, {5, 6, 7}},
                                                   {5, "张三", Male, 0, {}},
                                                   {6, "李四", Female, 0, {}},
                                                   {7, "王五", Male, 0, {}}}));
    auto click = [&](QTreeWidgetItem *it) {
        const QRect r = tree()->visualItemRect(it);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
        settle();
    };
    QTreeWidgetItem *root = tree()->topLevelItem(0);
    // The user last looked at another page: showing a person turns to page 0 for him, and his evaluation sub-pages
    // change between the user "我" and the others.
    h.window().tabs()->setCurrentIndex(Page::Evaluation);
    settle();
    for (QTreeWidgetItem *it : {root->child(0), root, root->child(1), root}) {
        click(it);
        EXPECT_EQ(h.window().currentPerson().itemNumber(), TreeModel::numberOf(it));
        EXPECT_EQ(QApplication::focusWidget(), tree()) << it->text(0).toStdString();
    }
    EXPECT_EQ(h.window().tabs()->currentIndex(), Page::General);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle();
    EXPECT_EQ(tree()->currentItem(), root->child(0));
}

TEST_F(TreeGui, EditsOfAPersonRemovedWithItsBranchCannotReachAnotherRecord)
{
    // 9, the largest number, sits only below the group that is deleted; 8 stays.
    open(makeDatabase(
        QStringLiteral("removed.edb"),
        {{1, "我", Male, 1, {2, 8}}, {2, "组", Group, 0, {9}}, {8, "留下", Male, 0, {}}, {9, "老九", Male, 0, {}}}));
    ASSERT_TRUE(store().findRecord(9));
    ASSERT_TRUE(store().write(F::姓名, QStringLiteral("老九的名字")));
    QTreeWidgetItem *group = item({QStringLiteral("我"), QStringLiteral("组")});
    expandAndLoad(group);
    ASSERT_TRUE(model().showPerson(group->child(0)));
    ASSERT_EQ(h.window().currentPerson().itemNumber(), 9);
    editor().copyItem();
    select(group); // with the keyboard: the pages keep showing 老九
    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes);
    editor().deleteBranch();
    ASSERT_FALSE(store().findRecord(9));

    // No state of the window refers to the removed record any more.
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 0);
    EXPECT_EQ(editor().clipboard().mode, TreeClipboard::Empty);
    EXPECT_EQ(h.find<QLineEdit>(QStringLiteral("姓名编辑框1"))->text(), QString());

    // A new item gets a number never used in this file, so nothing stale can point at it.
    select(tree()->topLevelItem(0));
    editor().addChild(TreeEditor::AddKind::Female);
    typeCaption(QStringLiteral("新人"));
    QTreeWidgetItem *fresh = item({QStringLiteral("我"), QStringLiteral("新人")});
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(TreeModel::numberOf(fresh), 10);
    // Starting an edit on the general page and saving it writes the new person only.
    QPushButton *modify = h.find<QPushButton>(QStringLiteral("一般信息修改按钮"));
    QTest::mouseClick(modify, Qt::LeftButton);
    QLineEdit *name = h.find<QLineEdit>(QStringLiteral("姓名编辑框1"));
    EXPECT_EQ(name->text(), QStringLiteral("新人")); // named in the tree: "姓名" starts as the caption
    name->setText(QStringLiteral("新人的名字"));
    QTest::mouseClick(modify, Qt::LeftButton);
    ASSERT_TRUE(store().findRecord(10));
    EXPECT_EQ(store().read(F::姓名).toString(), QStringLiteral("新人的名字"));
    EXPECT_EQ(store().recordCount(), 3); // 1, 8 and 10
}

TEST_F(TreeGui, APersonNamedInTheTreeStartsWithThatNameWhichALaterRenameLeavesAlone)
{
    open(makeDatabase(QStringLiteral("names.edb"), {{1, "我", Male, 1, {}}}));
    select(tree()->topLevelItem(0));
    editor().addChild(TreeEditor::AddKind::Female);
    typeCaption(QStringLiteral("王芳"));
    select(tree()->topLevelItem(0));
    editor().addChild(TreeEditor::AddKind::Group);
    typeCaption(QStringLiteral("同学"));
    QTreeWidgetItem *person = item({QStringLiteral("我"), QStringLiteral("王芳")});
    ASSERT_NE(person, nullptr);
    const int number = TreeModel::numberOf(person);
    ASSERT_TRUE(store().findRecord(number));
    EXPECT_EQ(store().read(F::姓名).toString(), QStringLiteral("王芳"));
    ASSERT_TRUE(store().findRecord(TreeModel::numberOf(item({QStringLiteral("我"), QStringLiteral("同学")}))));
    EXPECT_EQ(store().read(F::姓名).toString(), QString()); // a group has no "姓名"
    select(person);
    editor().rename();
    typeCaption(QStringLiteral("芳芳"));
    ASSERT_TRUE(store().findRecord(number));
    EXPECT_EQ(store().read(F::项目名称).toString(), QStringLiteral("芳芳"));
    EXPECT_EQ(store().read(F::姓名).toString(), QStringLiteral("王芳"));
}

TEST_F(TreeGui, ItemNumbersAreNeverReusedWithinAFile)
{
    const QString path =
        makeDatabase(QStringLiteral("numbers.edb"), {{1, "我", Male, 1, {2}}, {2, "组", Group, 0, {}}});
    open(path);
    QTreeWidgetItem *group = item({QStringLiteral("我"), QStringLiteral("组")});
    select(group);
    editor().addChild(TreeEditor::AddKind::Male);
    typeCaption(QStringLiteral("甲"));
    select(group);
    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes);
    editor().deleteBranch(); // takes 2 and the new 3 away
    // Reopening the file does not forget the highest number handed out.
    open(path);
    select(tree()->topLevelItem(0));
    editor().addChild(TreeEditor::AddKind::Male);
    typeCaption(QStringLiteral("乙"));
    EXPECT_EQ(TreeModel::numberOf(item({QStringLiteral("我"), QStringLiteral("乙")})), 4);
    select(tree()->topLevelItem(0));
    editor().addChild(TreeEditor::AddKind::Group);
    typeCaption(QStringLiteral("丙"));
    EXPECT_EQ(TreeModel::numberOf(item({QStringLiteral("我"), QStringLiteral("丙")})), 5);
}

TEST_F(TreeGui, ChildrenSortedByPinyinFromTheGroupMenuAndTheSortUndone)
{
    // 同学 (under 我, and top-level as 旧同学's only child, so it shows twice) lists 张三, the group 小组, 李四, 安娜.
    open(makeDatabase(QStringLiteral("sort.edb"), {{1, "我", Male, 1, {10}},
                                                   {10, "同学", Group, 0, {20, 30, 21, 22}},
                                                   {20, "张三", Male, 0, {}},
                                                   {30, "小组", Group, 0, {23}},
                                                   {21, "李四", Female, 0, {}},
                                                   {22, "安娜", Female, 0, {}},
                                                   {23, "王五", Male, 0, {}},
                                                   {40, "旧同学", Group, 2, {10}}}));
    QTreeWidgetItem *mates = item({QStringLiteral("我"), QStringLiteral("同学")});
    expandAndLoad(mates);
    QTreeWidgetItem *team = mates->child(1);
    expandAndLoad(team);
    QTreeWidgetItem *other = item({QStringLiteral("旧同学"), QStringLiteral("同学")});
    expandAndLoad(other);
    QTreeWidgetItem *zhang = mates->child(0);
    select(zhang);
    const QStringList before = {"张三", "小组", "李四", "安娜"};
    ASSERT_EQ(captionsUnder(mates), before);

    QAction *entry = editor().action(QStringLiteral("按拼音排序子项"));
    ASSERT_NE(entry, nullptr);
    const auto menuOn = [&](QTreeWidgetItem *it) {
        select(it);
        editor().updateMenuState();
        return entry->isVisible() && entry->isEnabled() ? entry->text() : QStringLiteral("(none)");
    };
    EXPECT_EQ(menuOn(zhang), QStringLiteral("(none)")); // a person's menu has no such entry
    EXPECT_EQ(menuOn(mates), QStringLiteral("按拼音排序子项"));
    entry->trigger();
    const QStringList sorted = {"小组", "安娜", "李四", "张三"};
    EXPECT_EQ(captionsUnder(mates), sorted);
    EXPECT_EQ(captionsUnder(other), sorted); // every instance of the group
    EXPECT_TRUE(team->isExpanded());         // what was open stays open
    EXPECT_EQ(captionsUnder(team), QStringList{QStringLiteral("王五")});
    EXPECT_EQ(tree()->currentItem(), mates);

    // The same entry takes it back while nothing else has changed.
    EXPECT_EQ(menuOn(other), QStringLiteral("撤销排序"));
    entry->trigger();
    EXPECT_EQ(captionsUnder(mates), before);
    EXPECT_EQ(captionsUnder(other), before);
    EXPECT_EQ(menuOn(mates), QStringLiteral("按拼音排序子项"));

    // After another change the sort stays.
    entry->trigger();
    select(zhang);
    editor().rename();
    QLineEdit *edit = nullptr;
    ASSERT_TRUE(waitFor([&] { return (edit = tree()->findChild<QLineEdit *>()) && edit->isVisible(); }));
    edit->setText(QStringLiteral("张三丰"));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(menuOn(mates), QStringLiteral("按拼音排序子项"));
    // Reopened, the file holds the sorted order.
    h.dialogs.fileNames.push_back(h.dataPath(QStringLiteral("sort.edb")));
    h.window().openDatabase();
    ASSERT_TRUE(h.window().state().databaseOpen);
    QTreeWidgetItem *again = item({QStringLiteral("我"), QStringLiteral("同学")});
    expandAndLoad(again);
    EXPECT_EQ(captionsUnder(again), (QStringList{"小组", "安娜", "李四", "张三丰"}));
    EXPECT_EQ(h.dialogs.unexpected, 0);
}
