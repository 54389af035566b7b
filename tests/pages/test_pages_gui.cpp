// The information pages driven through the real main window: edit sessions, contact selectors, the general,
// personal and career pages, with real database files and scripted dialogs.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "common/DateText.h"
#include "common/TextRules.h"
#include "pages/BirthdayBlock.h"
#include "pages/EditSessions.h"
#include "pages/TypedDateEdit.h"
#include "store/PersonStore.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeModel.h"

#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace yw;
using namespace yw::test;

namespace
{

const QString Question = QStringLiteral("您已修改了数据，是否保存？");
const QString StartCaption = QStringLiteral("开始修改");
const QString SaveCaption = QStringLiteral("保存");

using Fields = std::vector<std::pair<QString, QVariant>>;

// A person listed under the root "我".
struct Person {
    int number;
    QString caption;
    QString gender;
    Fields fields = {};
};

class PagesGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.clock.set(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        h.start();
    }

    QString makeDatabase(const QString &name, const std::vector<Person> &persons)
    {
        DatabaseBuilder db(h.dataPath(name));
        auto me = db.person(1, QStringLiteral("我"), Gender::Male, 1);
        std::vector<int> children;
        for (const Person &p : persons) {
            db.person(p.number, p.caption, p.gender).with(p.fields);
            children.push_back(p.number);
        }
        me.children(children);
        return db.close();
    }

    // Opens a database of these persons and shows the first.
    void openWith(const std::vector<Person> &persons)
    {
        h.dialogs.fileNames.push_back(makeDatabase(QStringLiteral("pages.edb"), persons));
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
        ASSERT_TRUE(h.waitUntilActive());
        show(persons.front().number);
    }

    RelationTreeWidget *tree() { return h.window().mainTree(); }
    PersonStore &store() { return h.window().store(); }

    // Clicks the person's first tree item, as the user does to show a person.
    void show(int number)
    {
        const QList<QTreeWidgetItem *> items = h.window().treeModel()->instancesOf(number);
        ASSERT_FALSE(items.isEmpty());
        const QRect r = tree()->visualItemRect(items.last());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
        settle();
        ASSERT_EQ(h.window().currentPerson().itemNumber(), number);
    }

    template <typename T = QLineEdit> T *w(const QString &name)
    {
        T *widget = h.find<T>(name);
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }
    QString text(const QString &name) { return w(name)->text(); }
    QString caption(const QString &name) { return w<QAbstractButton>(name)->text(); }
    void click(const QString &name) { QTest::mouseClick(w<QAbstractButton>(name), Qt::LeftButton); }
    void showPage(int index)
    {
        h.window().tabs()->setCurrentIndex(index);
        settle();
    }
    // Types as the user does: ASCII as key presses, Chinese text as committed by an input method.
    static void typeInto(QWidget *widget, const QString &typed)
    {
        QString pending;
        auto commit = [&] {
            if (pending.isEmpty())
                return;
            QInputMethodEvent event;
            event.setCommitString(pending);
            QApplication::sendEvent(widget, &event);
            pending.clear();
        };
        for (QChar c : typed) {
            if (c.unicode() < 0x80) {
                commit();
                QTest::keyClicks(widget, QString(c));
            } else {
                pending += c;
            }
        }
        commit();
    }
    // Replaces the text of a one-line box.
    void type(const QString &box, const QString &typed)
    {
        QLineEdit *edit = w(box);
        edit->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        typeInto(edit, typed);
    }
    void step(const QString &spinner, int times)
    {
        auto *button = w<QWidget>(spinner)->findChild<QToolButton *>(times > 0 ? QStringLiteral("上调按钮")
                                                                               : QStringLiteral("下调按钮"));
        for (int i = 0; i < std::abs(times); ++i)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // Pops up a selector's menu and chooses the item of a field.
    void choose(const QString &selector, const QString &field)
    {
        click(selector);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << selector.toStdString();
        QAction *item = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->objectName().endsWith(u'/' + field))
                item = a;
        }
        ASSERT_TRUE(item && item->isVisible()) << field.toStdString();
        item->trigger();
        menu->close();
        settle();
    }

    QVariant stored(int number, const QString &field)
    {
        EXPECT_TRUE(store().findRecord(number));
        return store().read(field);
    }
    int writes() { return sqlite3_total_changes(store().handle()); }
};

// --- edit sessions -----------------------------------------------------------------------------------------------

TEST_F(PagesGui, SaveWithoutChangesWritesNothingAndReturnsToViewing)
{
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男"), {{QStringLiteral("姓名"), QStringLiteral("张三")}}}});
    for (const QString &page : {QStringLiteral("一般信息"), QStringLiteral("个人信息"), QStringLiteral("职业信息")}) {
        showPage(page == QStringLiteral("一般信息") ? 0 : page == QStringLiteral("个人信息") ? 1 : 2);
        const int before = writes();
        click(page + QStringLiteral("修改按钮"));
        EXPECT_EQ(caption(page + QStringLiteral("修改按钮")), SaveCaption);
        EXPECT_FALSE(w<QLabel>(page + QStringLiteral("掩盖透明标签"))->isVisible());
        click(page + QStringLiteral("修改按钮"));
        EXPECT_EQ(caption(page + QStringLiteral("修改按钮")), StartCaption) << page.toStdString();
        EXPECT_TRUE(w<QLabel>(page + QStringLiteral("掩盖透明标签"))->isVisible());
        EXPECT_EQ(writes(), before) << page.toStdString();
    }
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST_F(PagesGui, SwitchingPageWithChangesAsksAndYesWritesNoRestores)
{
    struct Case {
        MessageAnswer answer;
        QString stored;
    };
    for (const Case &c :
         {Case{MessageAnswer::Yes, QStringLiteral("王五")}, Case{MessageAnswer::No, QStringLiteral("张三")}}) {
        openWith(
            {{2, QStringLiteral("张三"), QStringLiteral("男"), {{QStringLiteral("姓名"), QStringLiteral("张三")}}}});
        h.dialogs.clearRecords();
        click(QStringLiteral("一般信息修改按钮"));
        type(QStringLiteral("姓名编辑框1"), QStringLiteral("王五"));
        EXPECT_EQ(text(QStringLiteral("姓名编辑框2")), QStringLiteral("王五")); // mirrored at once
        h.dialogs.messageAnswers.push_back(c.answer);
        showPage(2);
        ASSERT_EQ(h.dialogs.texts(), QStringList{Question});
        EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("询问"));
        EXPECT_EQ(caption(QStringLiteral("一般信息修改按钮")), StartCaption);
        EXPECT_EQ(stored(2, QStringLiteral("姓名")).toString(), c.stored);
        EXPECT_EQ(text(QStringLiteral("姓名编辑框1")), c.stored);
        EXPECT_EQ(text(QStringLiteral("姓名编辑框2")), c.stored);
        EXPECT_TRUE(tree()->isEnabled());
    }
}

TEST_F(PagesGui, ThePendingEditQuestionComesBeforeThePageChanges)
{
    QTabWidget *tabs = h.window().tabs();
    struct Way {
        const char *what;
        int target;
        std::function<void()> go;
    };
    const std::vector<Way> ways = {
        {"tab click", Page::Career,
         [&] {
             QTabBar *bar = tabs->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Page::Career).center());
         }},
        {"keyboard", Page::Personal, [&] { QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier); }},
        {"toolbar 设置", Page::Settings, [&] { h.action(QStringLiteral("工具条设置"))->trigger(); }},
        {"menu 搜索联系人", Page::Search, [&] { h.action(QStringLiteral("搜索联系人"))->trigger(); }},
    };
    for (const Way &way : ways) {
        for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            openWith({{2,
                       QStringLiteral("张三"),
                       QStringLiteral("男"),
                       {{QStringLiteral("姓名"), QStringLiteral("张三")}}}});
            h.dialogs.clearRecords();
            click(QStringLiteral("一般信息修改按钮"));
            type(QStringLiteral("姓名编辑框1"), QStringLiteral("王五"));
            int pageWhileAsked = -1;
            bool editedPageVisible = false;
            h.dialogs.onMessage = [&](const ScriptedDialogs::Message &) {
                pageWhileAsked = tabs->currentIndex();
                editedPageVisible = w(QStringLiteral("姓名编辑框1"))->isVisible();
            };
            h.dialogs.messageAnswers.push_back(answer);
            way.go();
            settle();
            h.dialogs.onMessage = nullptr;
            ASSERT_EQ(h.dialogs.texts(), QStringList{Question}) << way.what;
            EXPECT_EQ(pageWhileAsked, Page::General) << way.what;
            EXPECT_TRUE(editedPageVisible) << way.what;
            // Once answered, the page the user asked for is shown, with the change saved or dropped.
            EXPECT_EQ(tabs->currentIndex(), way.target) << way.what;
            EXPECT_EQ(stored(2, QStringLiteral("姓名")).toString(),
                      answer == MessageAnswer::Yes ? QStringLiteral("王五") : QStringLiteral("张三"))
                << way.what;
            EXPECT_EQ(caption(QStringLiteral("一般信息修改按钮")), StartCaption) << way.what;
        }
    }
}

TEST_F(PagesGui, StartedWithoutChangesSwitchesSilently)
{
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男")}});
    click(QStringLiteral("一般信息修改按钮"));
    showPage(1);
    EXPECT_TRUE(h.dialogs.messages.empty());
    EXPECT_EQ(caption(QStringLiteral("一般信息修改按钮")), StartCaption);
    EXPECT_TRUE(tree()->isEnabled());
}

TEST_F(PagesGui, BoxesFilledByTheProgramNeverMakeAPageDirty)
{
    openWith({{2,
               QStringLiteral("张三"),
               QStringLiteral("男"),
               {{QStringLiteral("个人电话2"), QStringLiteral("139")}, {QStringLiteral("网名"), QStringLiteral("风")}}},
              {3, QStringLiteral("李四"), QStringLiteral("女"), {{QStringLiteral("姓名"), QStringLiteral("李四")}}}});
    show(3); // selecting a person fills every box
    show(2);
    click(QStringLiteral("一般信息修改按钮"));
    choose(QStringLiteral("个话按钮1"), QStringLiteral("个人电话2")); // switching a contact field
    EXPECT_EQ(text(QStringLiteral("个话编辑框1")), QStringLiteral("139"));
    showPage(1);
    click(QStringLiteral("个人信息修改按钮"));
    step(QStringLiteral("英文名调节器"), -1); // switching the English-name field
    EXPECT_EQ(text(QStringLiteral("英文名编辑框")), QStringLiteral("风"));
    showPage(2);
    EXPECT_TRUE(h.dialogs.messages.empty()) << h.dialogs.lastText().toStdString();
}

TEST_F(PagesGui, OneLineBoxesTrimBothEndsNoteBoxesOnlyTheEnd)
{
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男")}});
    click(QStringLiteral("一般信息修改按钮"));
    type(QStringLiteral("姓名编辑框1"), QStringLiteral(" \u3000王五 \u3000"));
    type(QStringLiteral("称呼称谓编辑框"), QStringLiteral("  老王  "));
    auto *notes = w<QPlainTextEdit>(QStringLiteral("一般备注编辑框"));
    notes->setFocus();
    typeInto(notes, QStringLiteral("  第一行  "));
    click(QStringLiteral("一般信息修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("姓名")).toString(), QStringLiteral("王五"));
    EXPECT_EQ(stored(2, QStringLiteral("称呼称谓")).toString(), QStringLiteral("老王"));
    EXPECT_EQ(stored(2, QStringLiteral("一般备注")).toString(), QStringLiteral("  第一行"));
    // The caption in the tree is the item's own and does not follow the name.
    EXPECT_EQ(h.window().treeModel()->instancesOf(2).first()->text(0), QStringLiteral("张三"));
}

TEST_F(PagesGui, EditingGivesEveryControlItsOwnFocusBackEachTime)
{
    // The date box forwards a focus change of its inner line to itself: whichever went back last used to win.
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男")}});
    showPage(1);
    const Qt::FocusPolicy own = TypedDateEdit().focusPolicy();
    for (int round = 0; round < 3; ++round) {
        click(QStringLiteral("个人信息修改按钮"));
        EXPECT_EQ(w<QWidget>(QStringLiteral("生日日期框"))->focusPolicy(), own) << round;
        click(QStringLiteral("个人信息取消按钮"));
        EXPECT_EQ(w<QWidget>(QStringLiteral("生日日期框"))->focusPolicy(), own) << round; // kept above the cover
    }
}

TEST_F(PagesGui, TreeIsGreyedAndDisabledWhileEditing)
{
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男")}});
    const QColor buttonFace = tree()->palette().color(QPalette::Button);
    for (const QString &end : {QStringLiteral("一般信息修改按钮"), QStringLiteral("一般信息取消按钮")}) {
        click(QStringLiteral("一般信息修改按钮"));
        EXPECT_FALSE(tree()->isEnabled());
        EXPECT_EQ(h.window().currentPerson().editingSlot(), int(EditSessions::General));
        EXPECT_EQ(tree()->palette().color(QPalette::Base), buttonFace);
        // While editing the inputs take clicks; the cover lies over them otherwise.
        QWidget *area = w<QWidget>(QStringLiteral("一般信息输入区"));
        QWidget *name = w(QStringLiteral("姓名编辑框1"));
        EXPECT_EQ(area->childAt(name->geometry().center()), name);
        click(end);
        EXPECT_TRUE(tree()->isEnabled()) << end.toStdString();
        EXPECT_FALSE(h.window().currentPerson().isEditing());
        EXPECT_EQ(tree()->palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(area->childAt(name->geometry().center()), w<QLabel>(QStringLiteral("一般信息掩盖透明标签")));
    }
}

TEST_F(PagesGui, EndingTheProgramWithUnsavedChangesAsksBeforeTheDatabaseCloses)
{
    struct Case {
        const char *how;
        std::function<void(MainWindow &)> end;
        QString question;
    };
    const std::vector<Case> cases = {
        {"close box", [](MainWindow &window) { window.close(); }, Question},
        {"menu 退出", [](MainWindow &window) { window.findChild<QAction *>(QStringLiteral("退出"))->trigger(); },
         Question},
        {"toolbar 退出",
         [](MainWindow &window) { window.findChild<QAction *>(QStringLiteral("工具条退出"))->trigger(); }, Question},
        {"tray 退出", [](MainWindow &window) { window.quitFromTray(); }, QStringLiteral("数据已修改，请问是否保存？")},
    };
    for (const Case &c : cases) {
        if (h.window().hasEnded()) {
            h.destroyWindow();
            h.start();
        }
        openWith({{2, QStringLiteral("张三"), QStringLiteral("男")}});
        const QString path = h.window().state().databasePath;
        click(QStringLiteral("一般信息修改按钮"));
        type(QStringLiteral("与己关系编辑框"), QStringLiteral("同学"));
        h.dialogs.clearRecords();
        h.dialogs.messageAnswers.push_back(MessageAnswer::Yes);
        bool openWhileAsked = false;
        h.dialogs.onMessage = [&](const ScriptedDialogs::Message &) { openWhileAsked = store().isOpen(); };
        c.end(h.window());
        h.dialogs.onMessage = nullptr;
        EXPECT_EQ(h.dialogs.texts(), QStringList{c.question}) << c.how;
        EXPECT_TRUE(openWhileAsked) << c.how;
        EXPECT_FALSE(store().isOpen()) << c.how;
        PersonStore reopened;
        ASSERT_EQ(reopened.open(path, {}, ShareMode::Shared), OpenResult::Success);
        ASSERT_TRUE(reopened.findRecord(2));
        EXPECT_EQ(reopened.read(QStringLiteral("与己关系")).toString(), QStringLiteral("同学")) << c.how;
    }
}

TEST_F(PagesGui, AddingAPersonBlanksThePagesWithTheGenderPreset)
{
    openWith({{2,
               QStringLiteral("张三"),
               QStringLiteral("男"),
               {{QStringLiteral("姓名"), QStringLiteral("张三")},
                {QStringLiteral("出生日"), QStringLiteral("1980年5月3日")},
                {QStringLiteral("个人电话"), QStringLiteral("131")}}}});
    choose(QStringLiteral("个话按钮1"), QStringLiteral("个人电话2"));
    h.window().treeEditor()->addSibling(TreeEditor::AddKind::Female);
    settle();
    EXPECT_EQ(w<QComboBox>(QStringLiteral("性别组合框1"))->currentText(), QStringLiteral("女"));
    EXPECT_EQ(caption(QStringLiteral("个话按钮1")), QStringLiteral("个人电话"));
    for (const QString &box :
         {QStringLiteral("姓名编辑框1"), QStringLiteral("年龄编辑框"), QStringLiteral("个话编辑框1")})
        EXPECT_TRUE(text(box).isEmpty()) << box.toStdString();
    EXPECT_FALSE(w<QLabel>(QStringLiteral("岁字标签"))->isVisible());
}

TEST_F(PagesGui, OpeningAnotherDatabaseSettlesTheEditFirstAndBlanksThePages)
{
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男"), {{QStringLiteral("姓名"), QStringLiteral("张三")}}}});
    const QString first = h.window().state().databasePath;
    click(QStringLiteral("一般信息修改按钮"));
    type(QStringLiteral("居住地址编辑框"), QStringLiteral("北京"));
    h.dialogs.messageAnswers.push_back(MessageAnswer::Yes);
    h.dialogs.fileNames.push_back(QString()); // the open dialog is cancelled: no database afterwards
    h.window().openDatabase();
    EXPECT_EQ(h.dialogs.texts(), QStringList{Question});
    EXPECT_FALSE(h.window().state().databaseOpen);
    EXPECT_TRUE(text(QStringLiteral("姓名编辑框1")).isEmpty());
    EXPECT_TRUE(text(QStringLiteral("居住地址编辑框")).isEmpty());
    PersonStore reopened;
    ASSERT_EQ(reopened.open(first, {}, ShareMode::Shared), OpenResult::Success);
    ASSERT_TRUE(reopened.findRecord(2));
    EXPECT_EQ(reopened.read(QStringLiteral("居住地址")).toString(), QStringLiteral("北京"));

    h.dialogs.clearRecords();
    click(QStringLiteral("一般信息修改按钮"));
    EXPECT_EQ(h.dialogs.texts(), QStringList{QStringLiteral("请打开一个数据库或新建一个数据库再操作。")});
    EXPECT_EQ(caption(QStringLiteral("一般信息修改按钮")), StartCaption);
}

TEST_F(PagesGui, OneLineBoxesRefuseTextLongerThanTheirField)
{
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男")}});
    click(QStringLiteral("一般信息修改按钮"));
    type(QStringLiteral("姓名编辑框1"), {});
    for (int i = 0; i < 20; ++i) // 40 bytes, one character at a time, for a field of 30
        typeInto(w(QStringLiteral("姓名编辑框1")), QString(QChar(0x4E00)));
    EXPECT_EQ(text(QStringLiteral("姓名编辑框1")), QString(15, QChar(0x4E00)));
    typeInto(w(QStringLiteral("姓名编辑框1")), QStringLiteral("a")); // not even one more byte
    type(QStringLiteral("个主编辑框1"), QString(45, u'w'));          // home pages hold 40
    EXPECT_EQ(text(QStringLiteral("个主编辑框1")).size(), 40);
    click(QStringLiteral("一般信息修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("姓名")).toString(), QString(15, QChar(0x4E00)));
    EXPECT_EQ(stored(2, QStringLiteral("个人主页")).toString(), QString(40, u'w'));
}

// --- contact selectors -------------------------------------------------------------------------------------------

TEST_F(PagesGui, SwitchingAContactShowsStoredOrEditedValueAndIsNoEdit)
{
    openWith({{2,
               QStringLiteral("张三"),
               QStringLiteral("男"),
               {{QStringLiteral("个人电话"), QStringLiteral("131")},
                {QStringLiteral("个人电话2"), QStringLiteral("132")}}}});
    choose(QStringLiteral("个话按钮1"), QStringLiteral("个人电话2"));
    EXPECT_EQ(caption(QStringLiteral("个话按钮1")), QStringLiteral("个人电话2"));
    EXPECT_EQ(text(QStringLiteral("个话编辑框1")), QStringLiteral("132"));
    click(QStringLiteral("一般信息修改按钮"));
    type(QStringLiteral("个话编辑框1"), QStringLiteral("232"));
    choose(QStringLiteral("个话按钮1"), QStringLiteral("个人电话"));
    EXPECT_EQ(text(QStringLiteral("个话编辑框1")), QStringLiteral("131"));
    choose(QStringLiteral("个话按钮1"), QStringLiteral("个人电话2"));
    EXPECT_EQ(text(QStringLiteral("个话编辑框1")), QStringLiteral("232")); // the edited value
    click(QStringLiteral("一般信息修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("个人电话2")).toString(), QStringLiteral("232"));
    EXPECT_EQ(stored(2, QStringLiteral("个人电话")).toString(), QStringLiteral("131"));

    // A "个话" item chosen while page 2 is shown has no box to switch there.
    showPage(2);
    QMenu *menu = h.find<QMenu>(QStringLiteral("个话"));
    menu->findChild<QAction *>(QStringLiteral("个话/个人电话"))->trigger();
    EXPECT_EQ(caption(QStringLiteral("个话按钮1")), QStringLiteral("个人电话2"));
    EXPECT_EQ(caption(QStringLiteral("个话按钮2")), QStringLiteral("个人电话"));
}

TEST_F(PagesGui, TypingEchoesIntoThePartnerThatShowsTheSameField)
{
    struct Case {
        QString selector;      // page-0 selector
        QString field;         // chosen on page 0
        QString partnerPage;   // 1 or 2
        QString partnerButton; // selector of the partner box
        QString partnerField;  // chosen for it
        QString box;           // page-0 box typed into
        QString partnerBox;
        bool echoed;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("单话按钮1"), QStringLiteral("客服QQ"), QStringLiteral("2"), QStringLiteral("客服微信QQ按钮"),
         QStringLiteral("客服QQ"), QStringLiteral("单话编辑框1"), QStringLiteral("客服微信QQ编辑框"), true},
        {QStringLiteral("单话按钮1"), QStringLiteral("客服QQ"), QStringLiteral("2"), QStringLiteral("客服微信QQ按钮"),
         QStringLiteral("客服微信"), QStringLiteral("单话编辑框1"), QStringLiteral("客服微信QQ编辑框"), false},
        {QStringLiteral("单主按钮1"), QStringLiteral("单位主页2"), QStringLiteral("2"), QStringLiteral("单主按钮3"),
         QStringLiteral("单位主页2"), QStringLiteral("单主编辑框1"), QStringLiteral("单主编辑框3"), true},
        {QStringLiteral("微信QQ按钮"), QStringLiteral("微信号"), QStringLiteral("1"), QStringLiteral("个微按钮2"),
         QStringLiteral("微信号"), QStringLiteral("微信QQ编辑框"), QStringLiteral("个微编辑框2"), true},
        {QStringLiteral("微信QQ按钮"), QStringLiteral("QQ号"), QStringLiteral("1"), QStringLiteral("个Q按钮2"),
         QStringLiteral("QQ号"), QStringLiteral("微信QQ编辑框"), QStringLiteral("个Q编辑框2"), true},
    };
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男")}});
    const QStringList allBoxes = {QStringLiteral("单话编辑框3"), QStringLiteral("客服微信QQ编辑框"),
                                  QStringLiteral("单邮编辑框3"), QStringLiteral("单主编辑框3"),
                                  QStringLiteral("个微编辑框2"), QStringLiteral("个Q编辑框2"),
                                  QStringLiteral("个话编辑框2"), QStringLiteral("个主编辑框2")};
    for (const Case &c : cases) {
        showPage(c.partnerPage.toInt());
        choose(c.partnerButton, c.partnerField);
        showPage(0);
        choose(c.selector, c.field);
        click(QStringLiteral("一般信息修改按钮"));
        type(c.box, QStringLiteral("abc"));
        for (const QString &box : allBoxes) {
            const bool expected = c.echoed && box == c.partnerBox;
            EXPECT_EQ(text(box) == QStringLiteral("abc"), expected)
                << c.box.toStdString() << " → " << box.toStdString() << " as " << c.partnerField.toStdString();
        }
        click(QStringLiteral("一般信息取消按钮"));
    }
    // Cancelling put every box back.
    for (const QString &box : allBoxes)
        EXPECT_TRUE(text(box).isEmpty()) << box.toStdString();
}

TEST_F(PagesGui, SelectingAPersonResetsTheSelectorsWithTheCareerPrefix)
{
    openWith(
        {{2, QStringLiteral("张三"), QStringLiteral("男")},
         {3, QStringLiteral("李四"), QStringLiteral("女"), {{QStringLiteral("职业类型"), QStringLiteral("学生")}}}});
    choose(QStringLiteral("个话按钮1"), QStringLiteral("个人电话2"));
    choose(QStringLiteral("单话按钮1"), QStringLiteral("单位电话2"));
    show(3);
    EXPECT_EQ(caption(QStringLiteral("个话按钮1")), QStringLiteral("个人电话"));
    EXPECT_EQ(caption(QStringLiteral("单话按钮1")), QStringLiteral("学校电话"));
    EXPECT_EQ(caption(QStringLiteral("单邮按钮1")), QStringLiteral("学校电邮"));
    EXPECT_EQ(caption(QStringLiteral("单主按钮1")), QStringLiteral("学校主页"));
    choose(QStringLiteral("单话按钮1"), QStringLiteral("单位电话2"));
    EXPECT_EQ(caption(QStringLiteral("单话按钮1")), QStringLiteral("学校电话2"));
}

// --- career page -------------------------------------------------------------------------------------------------

TEST_F(PagesGui, AStudentIsShownWithSchoolLabels)
{
    openWith(
        {{2,
          QStringLiteral("张三"),
          QStringLiteral("男"),
          {{QStringLiteral("职业类型"), QStringLiteral("学生")}, {QStringLiteral("职业"), QStringLiteral("数学")}}}});
    showPage(2);
    EXPECT_EQ(w<QComboBox>(QStringLiteral("职业类型组合框"))->currentText(), QStringLiteral("学生"));
    const std::vector<std::pair<QString, QString>> labels = {
        {QStringLiteral("单位名称标签"), QStringLiteral("学校名称")},
        {QStringLiteral("单位地址标签"), QStringLiteral("学校地址")},
        {QStringLiteral("单位职业标签"), QStringLiteral("专业")},
        {QStringLiteral("单位部门标签"), QStringLiteral("届/系")},
        {QStringLiteral("单位办公室标签"), QStringLiteral("班级")},
        {QStringLiteral("单位领导标签"), QStringLiteral("领导/老师")},
        {QStringLiteral("单位同事标签"), QStringLiteral("同学")},
        {QStringLiteral("单位工作内容标签"), QStringLiteral("专业简介")},
    };
    for (const auto &[label, expected] : labels)
        EXPECT_EQ(w<QLabel>(label)->text(), expected) << label.toStdString();
    EXPECT_EQ(text(QStringLiteral("职业编辑框")), QStringLiteral("数学")); // "专业" is stored in "职业"
    EXPECT_EQ(caption(QStringLiteral("单话按钮3")), QStringLiteral("学校电话"));
}

TEST_F(PagesGui, ChangingTheTypeWhileEditingRenamesSelectorsAndCancelPutsThemBack)
{
    openWith(
        {{2, QStringLiteral("张三"), QStringLiteral("男"), {{QStringLiteral("职业类型"), QStringLiteral("学生")}}}});
    showPage(2);
    choose(QStringLiteral("单邮按钮3"), QStringLiteral("单位电邮2"));
    choose(QStringLiteral("客服微信QQ按钮"), QStringLiteral("客服QQ"));
    EXPECT_EQ(caption(QStringLiteral("单邮按钮3")), QStringLiteral("学校电邮2"));
    click(QStringLiteral("职业信息修改按钮"));
    auto *type = w<QComboBox>(QStringLiteral("职业类型组合框"));
    type->setCurrentIndex(3); // "个体、自由职业"
    EXPECT_EQ(caption(QStringLiteral("单邮按钮3")), QStringLiteral("业务电邮2"));
    EXPECT_EQ(caption(QStringLiteral("单话按钮1")), QStringLiteral("业务电话"));
    EXPECT_EQ(caption(QStringLiteral("客服微信QQ按钮")), QStringLiteral("客服QQ"));
    EXPECT_EQ(w<QLabel>(QStringLiteral("单位名称标签"))->text(), QStringLiteral("商户名称"));
    click(QStringLiteral("职业信息取消按钮"));
    EXPECT_EQ(caption(QStringLiteral("单邮按钮3")), QStringLiteral("学校电邮2"));
    EXPECT_EQ(caption(QStringLiteral("客服微信QQ按钮")), QStringLiteral("客服QQ"));
    EXPECT_EQ(w<QLabel>(QStringLiteral("单位名称标签"))->text(), QStringLiteral("学校名称"));
    EXPECT_EQ(type->currentText(), QStringLiteral("学生"));

    // The first item stands for no type: saved as the empty text, with the 单位 labels.
    click(QStringLiteral("职业信息修改按钮"));
    type->setCurrentIndex(0);
    click(QStringLiteral("职业信息修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("职业类型")).toString(), QString());
    EXPECT_EQ(w<QLabel>(QStringLiteral("单位名称标签"))->text(), QStringLiteral("单位名称"));
    EXPECT_EQ(caption(QStringLiteral("单邮按钮3")), QStringLiteral("单位电邮2"));
}

// --- general page: birthday, age, portrait, gender ---------------------------------------------------------------

TEST_F(PagesGui, AgeFollowsTheBirthdayYearAndTypingAnAgeMovesIt)
{
    openWith({{2,
               QStringLiteral("张三"),
               QStringLiteral("男"),
               {{QStringLiteral("出生日"), QStringLiteral("1980年12月31日")}}},
              {3, QStringLiteral("李四"), QStringLiteral("女")}});
    EXPECT_EQ(text(QStringLiteral("年龄编辑框")), QStringLiteral("46"));
    EXPECT_TRUE(w<QLabel>(QStringLiteral("岁字标签"))->isVisible());

    click(QStringLiteral("一般信息修改按钮"));
    type(QStringLiteral("年龄编辑框"), QStringLiteral("30"));
    EXPECT_EQ(w<QDateEdit>(QStringLiteral("生日日期框"))->date(), QDate(1996, 12, 31));
    click(QStringLiteral("一般信息修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("出生日")).toString(), QStringLiteral("1996年12月31日"));
    EXPECT_EQ(text(QStringLiteral("年龄编辑框")), QStringLiteral("30"));

    show(3); // no birthday
    EXPECT_EQ(text(QStringLiteral("年龄编辑框")), QStringLiteral("未知"));
    EXPECT_FALSE(w<QLabel>(QStringLiteral("岁字标签"))->isVisible());
    click(QStringLiteral("一般信息修改按钮"));
    step(QStringLiteral("年龄调节器"), -1);
    EXPECT_EQ(text(QStringLiteral("年龄编辑框")), QStringLiteral("0"));
    type(QStringLiteral("年龄编辑框"), QStringLiteral("998"));
    step(QStringLiteral("年龄调节器"), 3);
    EXPECT_EQ(text(QStringLiteral("年龄编辑框")), QStringLiteral("999"));
    type(QStringLiteral("年龄编辑框"), QString());
    click(QStringLiteral("一般信息修改按钮"));
    // An emptied age counts as 0: the birthday moves into this year, on today's month and day.
    EXPECT_EQ(stored(3, QStringLiteral("出生日")).toString(), QStringLiteral("2026年6月15日"));
}

TEST_F(PagesGui, BirthdayShowsZodiacByBeginningOfSpringAndConstellation)
{
    struct Case {
        QString birthday;
        QString zodiac;
        QString constellation;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("1990年2月4日"), QStringLiteral("蛇"), QStringLiteral("水瓶座")},
        {QStringLiteral("1990年2月5日"), QStringLiteral("马"), QStringLiteral("水瓶座")},
        {QStringLiteral("1991年1月19日"), QStringLiteral("马"), QStringLiteral("魔羯座")},
        {QStringLiteral("1991年1月20日"), QStringLiteral("马"), QStringLiteral("水瓶座")},
        {QStringLiteral("1991年2月18日"), QStringLiteral("羊"), QStringLiteral("水瓶座")},
        {QStringLiteral("1991年2月19日"), QStringLiteral("羊"), QStringLiteral("双鱼座")},
    };
    std::vector<Person> persons;
    int number = 2;
    for (const Case &c : cases)
        persons.push_back({number++, c.birthday, QStringLiteral("男"), {{QStringLiteral("出生日"), c.birthday}}});
    openWith(persons);
    number = 2;
    for (const Case &c : cases) {
        show(number++);
        showPage(1);
        EXPECT_EQ(
            w<QLabel>(QStringLiteral("生日公历农历显示标签"))->text(),
            c.birthday +
                QStringLiteral("（农历%1）").arg(BirthdayBlock::lunarChineseText(text::parseDateText(c.birthday))));
        EXPECT_EQ(text(QStringLiteral("生肖编辑框")), c.zodiac) << c.birthday.toStdString();
        EXPECT_EQ(text(QStringLiteral("星座编辑框")), c.constellation) << c.birthday.toStdString();
    }
}

TEST_F(PagesGui, PortraitIsImportedAndExportedByteForByte)
{
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男")}});
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString source = h.dataPath(QStringLiteral("face.png"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();

    click(QStringLiteral("头像按钮"));
    EXPECT_EQ(h.dialogs.lastText(), QStringLiteral("尚未加入图片，无法导出。"));
    click(QStringLiteral("一般信息修改按钮"));
    EXPECT_EQ(caption(QStringLiteral("头像按钮")), QStringLiteral("导入图片"));
    h.dialogs.fileNames.push_back(source);
    click(QStringLiteral("头像按钮"));
    EXPECT_EQ(caption(QStringLiteral("头像按钮")), QStringLiteral("更换图片"));
    EXPECT_FALSE(w<QLabel>(QStringLiteral("头像图片框"))->pixmap().isNull());
    click(QStringLiteral("一般信息修改按钮"));
    EXPECT_EQ(caption(QStringLiteral("头像按钮")), QStringLiteral("导出图片"));
    EXPECT_EQ(stored(2, QStringLiteral("头像")).toByteArray(), png);

    const QString target = h.dataPath(QStringLiteral("out.bmp"));
    h.dialogs.fileNames.push_back(target);
    click(QStringLiteral("头像按钮"));
    QFile exported(target);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), png); // still a PNG, whatever the name says
}

TEST_F(PagesGui, SavedGenderRedrawsEveryTreeItemOfThePerson)
{
    openWith({{2, QStringLiteral("张三"), QStringLiteral("男")}});
    click(QStringLiteral("一般信息修改按钮"));
    w<QComboBox>(QStringLiteral("性别组合框1"))->setCurrentIndex(1);
    EXPECT_EQ(w<QComboBox>(QStringLiteral("性别组合框2"))->currentIndex(), 1);
    click(QStringLiteral("一般信息修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("性别")).toString(), QStringLiteral("女"));
    for (QTreeWidgetItem *item : h.window().treeModel()->instancesOf(2)) {
        EXPECT_EQ(TreeModel::imageOf(item), TreeImage::Female);
        EXPECT_EQ(TreeModel::selectedImageOf(item), 3);
    }
}

// --- personal page -----------------------------------------------------------------------------------------------

TEST_F(PagesGui, EnglishNameSpinnerSwitchesTheFieldTheBoxEdits)
{
    openWith({{2,
               QStringLiteral("张三"),
               QStringLiteral("男"),
               {{QStringLiteral("英文名"), QStringLiteral("Tom")},
                {QStringLiteral("网名"), QStringLiteral("风")},
                {QStringLiteral("昵称"), QStringLiteral("三儿")}}}});
    showPage(1);
    const std::vector<std::pair<int, QString>> steps = {{1, QStringLiteral("昵称")},
                                                        {1, QStringLiteral("网名")},
                                                        {1, QStringLiteral("英文名")},
                                                        {-1, QStringLiteral("网名")}};
    for (const auto &[direction, label] : steps) {
        step(QStringLiteral("英文名调节器"), direction);
        EXPECT_EQ(w<QLabel>(QStringLiteral("英文名标签"))->text(), label);
    }
    EXPECT_EQ(text(QStringLiteral("英文名编辑框")), QStringLiteral("风"));
    click(QStringLiteral("个人信息修改按钮"));
    type(QStringLiteral("英文名编辑框"), QStringLiteral("云"));
    step(QStringLiteral("英文名调节器"), 1); // 网名 → 英文名
    EXPECT_EQ(text(QStringLiteral("英文名编辑框")), QStringLiteral("Tom"));
    step(QStringLiteral("英文名调节器"), -1);
    EXPECT_EQ(text(QStringLiteral("英文名编辑框")), QStringLiteral("云"));
    click(QStringLiteral("个人信息修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("网名")).toString(), QStringLiteral("云"));
    EXPECT_EQ(stored(2, QStringLiteral("英文名")).toString(), QStringLiteral("Tom"));
    EXPECT_EQ(stored(2, QStringLiteral("昵称")).toString(), QStringLiteral("三儿"));
}

TEST_F(PagesGui, BirthdayIsEditedWithADateBoxAndALunarEcho)
{
    openWith({{2,
               QStringLiteral("张三"),
               QStringLiteral("男"),
               {{QStringLiteral("出生日"), QStringLiteral("1980年5月3日")}}}});
    showPage(1);
    auto *dateBox = w<QDateEdit>(QStringLiteral("生日日期框"));
    EXPECT_FALSE(dateBox->isVisible());
    click(QStringLiteral("个人信息修改按钮"));
    EXPECT_TRUE(dateBox->isVisible());
    EXPECT_FALSE(w<QLabel>(QStringLiteral("生日公历农历显示标签"))->isVisible());
    EXPECT_EQ(w<QLabel>(QStringLiteral("生日农历同步显示标签"))->text(), QStringLiteral("1980年3月19日（三月十九）"));
    type(QStringLiteral("姓名编辑框2"), QStringLiteral("张老三"));
    EXPECT_EQ(text(QStringLiteral("姓名编辑框1")), QStringLiteral("张老三"));
    dateBox->setDate(QDate(1990, 2, 19));
    EXPECT_EQ(text(QStringLiteral("星座编辑框")), QStringLiteral("双鱼座"));
    EXPECT_EQ(text(QStringLiteral("生肖编辑框")), QStringLiteral("猴")); // the animal follows only after saving
    EXPECT_EQ(text(QStringLiteral("年龄编辑框")), QStringLiteral("46"));
    click(QStringLiteral("个人信息修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("出生日")).toString(), QStringLiteral("1990年2月19日"));
    EXPECT_EQ(stored(2, QStringLiteral("姓名")).toString(), QStringLiteral("张老三"));
    EXPECT_EQ(text(QStringLiteral("生肖编辑框")), QStringLiteral("马"));
    EXPECT_EQ(text(QStringLiteral("年龄编辑框")), QStringLiteral("36"));
    EXPECT_FALSE(dateBox->isVisible());
    EXPECT_TRUE(w<QCheckBox>(QStringLiteral("生日准确选择框"))->isVisible());

    // The calendar switch and the exact-birthday box write at once, outside any edit.
    step(QStringLiteral("公历农历调节器"), 1);
    EXPECT_EQ(w<QLabel>(QStringLiteral("公历农历标签"))->text(), QStringLiteral("农历"));
    EXPECT_TRUE(stored(2, QStringLiteral("显示农历")).toBool());
    MainWindowHarness::clickBox(w<QCheckBox>(QStringLiteral("生日准确选择框")));
    EXPECT_TRUE(stored(2, QStringLiteral("生日准确")).toBool());
}

TEST_F(PagesGui, TheCalendarIsALabelledChoiceAndShowsTheLunarDateAsWritten)
{
    // 2024年9月17日 is the fifteenth of the eighth lunar month.
    openWith({{2,
               QStringLiteral("张三"),
               QStringLiteral("男"),
               {{QStringLiteral("出生日"), QStringLiteral("2024年9月17日")}}}});
    showPage(1);
    auto *choice = w<QWidget>(QStringLiteral("公历农历调节器"));
    auto *solar = choice->findChild<QToolButton *>(QStringLiteral("下调按钮"));
    auto *lunar = choice->findChild<QToolButton *>(QStringLiteral("上调按钮"));
    EXPECT_EQ(solar->text(), QStringLiteral("公历"));
    EXPECT_EQ(lunar->text(), QStringLiteral("农历"));
    EXPECT_LT(solar->x(), lunar->x());
    EXPECT_TRUE(solar->isChecked());
    EXPECT_FALSE(lunar->isChecked());
    auto *shown = w<QLabel>(QStringLiteral("生日公历农历显示标签"));
    EXPECT_EQ(shown->text(), QStringLiteral("2024年9月17日（农历八月十五）"));
    // The chosen calendar again changes nothing; the other one switches and is written at once.
    QTest::mouseClick(solar, Qt::LeftButton);
    EXPECT_TRUE(solar->isChecked());
    EXPECT_FALSE(stored(2, QStringLiteral("显示农历")).toBool());
    QTest::mouseClick(lunar, Qt::LeftButton);
    EXPECT_EQ(shown->text(), QStringLiteral("2024年8月15日（八月十五）"));
    EXPECT_TRUE(lunar->isChecked());
    EXPECT_FALSE(solar->isChecked());
    EXPECT_TRUE(stored(2, QStringLiteral("显示农历")).toBool());
    QTest::mouseClick(lunar, Qt::LeftButton);
    EXPECT_TRUE(lunar->isChecked());
    EXPECT_TRUE(stored(2, QStringLiteral("显示农历")).toBool());
    QTest::mouseClick(solar, Qt::LeftButton);
    EXPECT_EQ(shown->text(), QStringLiteral("2024年9月17日（农历八月十五）"));
    EXPECT_FALSE(stored(2, QStringLiteral("显示农历")).toBool());
}

TEST_F(PagesGui, TypedYearDigitsGiveTheYearTyped)
{
    openWith({{2,
               QStringLiteral("张三"),
               QStringLiteral("男"),
               {{QStringLiteral("出生日"), QStringLiteral("2000年5月3日")}}}});
    showPage(1);
    click(QStringLiteral("个人信息修改按钮"));
    auto *dateBox = w<QDateEdit>(QStringLiteral("生日日期框"));
    QLineEdit *line = dateBox->findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    // A click anywhere in the year (start, middle, end), then the digits of a year, as a user types them.
    const int yearEnd = line->fontMetrics().horizontalAdvance(QStringLiteral("2000"));
    const struct {
        const char *year;
        int x;
    } cases[] = {{"1985", 4}, {"1900", yearEnd / 2}, {"2010", yearEnd}, {"1999", 4}};
    for (const auto &c : cases) {
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(c.x + 2, line->height() / 2));
        ASSERT_EQ(dateBox->currentSection(), QDateTimeEdit::YearSection) << c.year;
        QTest::keyClicks(dateBox, QString::fromLatin1(c.year));
        QTest::keyClick(dateBox, Qt::Key_Tab);
        EXPECT_EQ(dateBox->date(), QDate(QByteArray(c.year).toInt(), 5, 3)) << c.year;
    }
    // The month the same way: a click on it, then "12".
    const int monthX = line->fontMetrics().horizontalAdvance(QStringLiteral("1999年")) + 3;
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(monthX, line->height() / 2));
    QTest::keyClicks(dateBox, QStringLiteral("12"));
    QTest::keyClick(dateBox, Qt::Key_Tab);
    EXPECT_EQ(dateBox->date(), QDate(1999, 12, 3));
    click(QStringLiteral("个人信息修改按钮"));
    EXPECT_EQ(stored(2, QStringLiteral("出生日")).toString(), QStringLiteral("1999年12月3日"));
}

TEST_F(PagesGui, TheAgeUnitFollowsTheDigitsAtEveryFontSize)
{
    openWith({{2,
               QStringLiteral("张三"),
               QStringLiteral("男"),
               {{QStringLiteral("出生日"), QStringLiteral("1925年5月3日")}}}});
    auto *frame = w<QWidget>(QStringLiteral("年龄外形框"));
    auto *age = w<QLineEdit>(QStringLiteral("年龄编辑框"));
    auto *unit = w<QLabel>(QStringLiteral("岁字标签"));
    for (int points : {9, 12, 14}) {
        QFont font = frame->font();
        font.setPointSize(points);
        frame->setFont(font);
        click(QStringLiteral("一般信息修改按钮"));
        age->selectAll();
        age->insert(QStringLiteral("100"));
        ASSERT_TRUE(unit->isVisible()) << points;
        const int digitsEnd = age->x() + age->fontMetrics().horizontalAdvance(QStringLiteral("100"));
        EXPECT_GE(unit->x(), digitsEnd) << points;
        click(QStringLiteral("一般信息取消按钮"));
    }
}

} // namespace
