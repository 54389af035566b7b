// The events page, the due marker and the reminder window driven through the real main window: real database
// files, scripted dialogs and a fixed clock.
#include "support/DatabaseBuilder.h"
#include "support/MainWindowHarness.h"
#include "support/WaitFor.h"

#include "app/MainWindow.h"
#include "common/DateText.h"
#include "events/EventEntry.h"
#include "events/EventsPage.h"
#include "events/ReminderWindow.h"
#include "events/Reminders.h"
#include "pages/ByteLengthValidator.h"
#include "pages/GeneralPage.h"
#include "pages/ListEditor.h"
#include "pages/SeparatorGuard.h"
#include "platform/ChineseCalendar.h"
#include "store/PersonStore.h"
#include "tree/DirectoryWarmer.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeFilterBox.h"
#include "tree/TreeModel.h"
#include "workspace/AppSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

// Names of the record fields that hold the two lists as encoded text. The bare names are fields;
// EventsPage::Current and EventsPage::History are the two sides of the page.
const QString Current = QStringLiteral("当前事务");
const QString History = QStringLiteral("历史事务");
// SetUp puts the clock on this day, so Today.addDays(n) is n days from the program's present until
// a test moves the clock.
const QDate Today(2024, 5, 20);

// Content and strategy are derived from the subject, so the details text can be predicted: 生日
// gives 生日的内容 and 生日的策略. Overdue days are 0 and the entry is no anniversary; a test that needs
// otherwise changes the fields afterwards.
EventEntry event(const QString &subject, const QDate &date, const QString &status = EventStatus::Pending,
                 const QString &advance = "0")
{
    return {subject, subject + "的内容", subject + "的策略", text::dateText(date), advance, "0", status, "假"};
}

struct Rec {
    int number;
    const char *caption;
    const char *gender;
    // 1 for 我, the item at the top of the tree, and 0 for the records reached through the children
    // of another.
    int top;
    std::vector<int> children;
    QList<EventEntry> current = {};
};

// Holds a main window for the test and the helpers that act on it much as a user would. A typical
// test builds a database file, opens it through a scripted dialog, works the widgets and compares
// them with what the store holds. Settings that govern the opening must be written before open(),
// and a dialog's answer must be queued before the call that asks for it.
class EventsGui : public ::testing::Test
{
protected:
    MainWindowHarness h;

    // The setting and the clock come before start(), so the window starts with both in place.
    void SetUp() override
    {
        h.writeSetting(SettingKey::ShowStartChooser, QStringLiteral("假"));
        h.clock.set(QDateTime(Today, QTime(9, 0)));
        h.start();
    }

    // 我 (1) lists the group 亲人 (10) and 张三 (20); 亲人 lists the group 表亲 (11), which lists 李四 (12).
    QString makeDatabase(const QList<EventEntry> &zhang, const QList<EventEntry> &li = {},
                         const QString &name = QStringLiteral("events.edb"))
    {
        // 李四 sits two groups deep, so his tree item does not exist right after opening; the
        // double-click test depends on that. 张三 hangs directly under 我 and can be clicked at once.
        const std::vector<Rec> records = {
            {1, "我", "男", 1, {10, 20}},  {10, "亲人", "分组", 0, {11}},    {11, "表亲", "分组", 0, {12}},
            {12, "李四", "女", 0, {}, li}, {20, "张三", "男", 0, {}, zhang},
        };
        DatabaseBuilder db(h.dataPath(name));
        for (const Rec &r : records) {
            const QString caption = QString::fromUtf8(r.caption);
            db.person(r.number, caption, QString::fromUtf8(r.gender), r.top)
                .children(r.children)
                .with({{F::姓名, caption}, {Current, events::encodeList(r.current)}});
        }
        // Closing the builder yields the path, so the file is complete before the window opens it.
        return db.close();
    }

    void open(const QString &path)
    {
        // Queued first because openDatabase() asks for the file name while it runs. An empty
        // string in this queue plays a cancelled dialog.
        h.dialogs.fileNames.push_back(path);
        h.window().openDatabase();
        ASSERT_TRUE(h.window().state().databaseOpen) << h.dialogs.lastText().toStdString();
        settle();
    }

    // Switches automatic reminders off before opening, so no reminder window comes up, while the
    // status cell and the due marker still work. Tests that need the window call open() directly.
    void openWith(const QList<EventEntry> &zhang, const QList<EventEntry> &li = {})
    {
        h.writeSetting(SettingKey::AutoReminder, QStringLiteral("假"));
        open(makeDatabase(zhang, li));
    }

    // Clicks the person's tree item and opens the events page.
    void showEventsOf(int number)
    {
        // The list holds the items loaded so far, so this works for 张三 but fails for a person
        // whose group has not been opened. A real mouse click goes through the tree's own
        // selection handling, and the chosen person is checked before the page is switched.
        const QList<QTreeWidgetItem *> items = h.window().treeModel()->instancesOf(number);
        ASSERT_FALSE(items.isEmpty());
        RelationTreeWidget *tree = h.window().mainTree();
        const QRect r = tree->visualItemRect(items.last());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, r.height() / 2));
        settle();
        ASSERT_EQ(h.window().currentPerson().itemNumber(), number);
        h.window().tabs()->setCurrentIndex(Page::Events);
        settle();
    }

    EventsPage *page() { return qobject_cast<EventsPage *>(h.window().page(Page::Events)); }
    GeneralPage *general() { return qobject_cast<GeneralPage *>(h.window().page(Page::General)); }
    // Without a type this looks for a QLineEdit; other widgets need theirs named. A widget that is
    // not found is reported under its name.
    template <typename T = QLineEdit> T *w(const QString &name)
    {
        T *widget = h.find<T>(name);
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }
    void press(const QString &button) { w<QPushButton>(button)->click(); }

    // Clicks a row of a list as the user does.
    void clickRow(QTreeWidget *list, int row)
    {
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the list. The row counts from 0, unlike currentEntry() and currentRow(), which count
        // from 1.
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }
    QTreeWidget *list(EventsPage::Side side) { return page()->listEditor(side)->list(); }

    QString storedList(int number, const QString &field = Current)
    {
        // Reads from the store and not from the page, so a test sees what was really written.
        // findRecord comes first because read() takes its value from the record the store stands
        // on.
        PersonStore &store = h.window().store();
        EXPECT_TRUE(store.findRecord(number));
        return store.read(field).toString();
    }
    // 有提醒 when something is due, 无提醒 when nothing is, and empty while a scan is running or no
    // database is open.
    QString status() { return h.window().statusText(1); }
    // Null while there is no reminder window, which is how the tests tell that it has closed. A
    // window that is merely hidden with the main window is still returned.
    ReminderWindow *reminderWindow() { return h.window().reminders()->window(); }
    QString stamp()
    {
        // The stamp is read where goTo(1) puts the store, the same place in which the tests write
        // it. The store stays there afterwards, so reading another person's field needs a new
        // findRecord.
        PersonStore &store = h.window().store();
        EXPECT_TRUE(store.goTo(1));
        return store.read(F::提醒日期戳).toString();
    }

    // Types the text character by character, as a keyboard or an input method delivers it.
    static void type(QWidget *box, const QString &text)
    {
        // With Key_unknown the event carries nothing but its text, so Chinese characters, which
        // have no key code of their own, arrive as well.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void typeSubject(EventsPage::Side side, const QString &text)
    {
        QLineEdit *box = w(side == EventsPage::Current ? "当前事务主题编辑框" : "历史事务主题编辑框");
        // Deleting and typing pass through the box's input checks; setText() would not be held
        // back by a validator.
        box->selectAll();
        box->del();
        type(box, text);
    }
};

TEST_F(EventsGui, AddingSortsWritesAndRefreshesTheReminders)
{
    // An event 30 days off with advance 0 is not due, so the status starts at 无提醒 and the entry
    // added for today has a change to show.
    openWith({event("下月", Today.addDays(30))});
    EXPECT_EQ(status(), "无提醒");
    showEventsOf(20);
    EXPECT_EQ(list(EventsPage::Current)->topLevelItemCount(), 1);
    EXPECT_FALSE(general()->eventMarkerShowsDue());

    // The cleared boxes supply the advance 0 and the status 待执行 that the stored entry is checked
    // for below.
    press("清空当前事务按钮");
    typeSubject(EventsPage::Current, "今天  ");
    w<QPlainTextEdit>("当前事务内容编辑框")->setPlainText("面谈\n\n");
    w<QDateEdit>("当前事务日期框")->setDate(Today);
    press("加入当前事务按钮");

    const QList<EventEntry> stored = events::decodeList(storedList(20));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].subject, "今天"); // sorted by date, trailing spaces gone
    EXPECT_EQ(stored[0].content, "面谈");
    EXPECT_EQ(stored[0].advance, "0");
    EXPECT_EQ(stored[0].status, "待执行");
    EXPECT_EQ(stored[0].anniversary, "假");
    // The new entry was sorted in front of 下月 and the current position went with it. Positions
    // count from 1, so this is topLevelItem(0).
    EXPECT_EQ(page()->currentEntry(EventsPage::Current), 1);
    QTreeWidgetItem *first = list(EventsPage::Current)->topLevelItem(0);
    EXPECT_EQ(first->text(0), "√");
    EXPECT_EQ(first->text(1), "今天");
    EXPECT_EQ(first->text(2), text::dateText(Today));
    // The add itself brings the status cell and the marker up to date; the file is not opened
    // again in between.
    EXPECT_EQ(status(), "有提醒");
    EXPECT_TRUE(general()->eventMarkerShowsDue());
    EXPECT_EQ(h.dialogs.unexpected, 0);

    // The marker leads to the events page.
    h.window().tabs()->setCurrentIndex(Page::General);
    general()->eventMarker()->click();
    EXPECT_EQ(h.window().currentPageIndex(), Page::Events);
}

TEST_F(EventsGui, ClearThenAddIsRefusedAndNothingWithoutADatabase)
{
    openWith({event("甲", Today.addDays(3))});
    showEventsOf(20);
    press("清空当前事务按钮");
    EXPECT_EQ(list(EventsPage::Current)->topLevelItem(0)->text(0), "");
    EXPECT_EQ(page()->listEditor(EventsPage::Current)->selectedRow(), -1);
    EXPECT_EQ(w("当前事务提前提醒编辑框")->text(), "0");
    EXPECT_EQ(w<QComboBox>("当前事务执行状况组合框")->currentIndex(), 0);
    const QString before = storedList(20);
    // Blank includes the ideographic space U+3000, which Chinese input methods produce. The
    // records are cleared before the button is pressed, so the single message counted belongs to
    // that press.
    for (const char *subject : {"", "   ", "\u3000"}) {
        typeSubject(EventsPage::Current, QString::fromUtf8(subject));
        h.dialogs.clearRecords();
        press("加入当前事务按钮");
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].text, "事务主题不能为空。");
        EXPECT_EQ(h.dialogs.messages[0].title, "提示");
    }
    // A refused add must change neither the stored field nor the page's list.
    EXPECT_EQ(storedList(20), before);
    EXPECT_EQ(page()->entries(EventsPage::Current).size(), 1);

    // The other buttons need a selected row; without a database adding asks for one.
    press("保存当前事务按钮");
    press("删除当前事务按钮");
    press("转为历史按钮");
    EXPECT_EQ(storedList(20), before);
    h.dialogs.fileNames.push_back(QString()); // the file dialog cancelled
    h.window().openDatabase();                // cancelled: no database any more
    h.dialogs.clearRecords();
    h.window().tabs()->setCurrentIndex(Page::Events);
    typeSubject(EventsPage::Current, "甲");
    press("加入当前事务按钮");
    EXPECT_EQ(h.dialogs.lastText(), "请打开一个数据库或新建一个数据库再操作。");
    EXPECT_TRUE(page()->entries(EventsPage::Current).isEmpty());
}

TEST_F(EventsGui, DeletingTheOnlyEntryLeavesAnEmptyField)
{
    openWith({event("唯一", Today.addDays(10))});
    showEventsOf(20);
    clickRow(list(EventsPage::Current), 0);
    press("删除当前事务按钮");
    // The field becomes empty and does not keep a lone ◎, which decodeList would count as an
    // entry.
    EXPECT_EQ(storedList(20), QString());
    EXPECT_EQ(list(EventsPage::Current)->topLevelItemCount(), 0);
    // 0 means no current entry, since positions count from 1.
    EXPECT_EQ(page()->currentEntry(EventsPage::Current), 0);
    EXPECT_TRUE(w("当前事务主题编辑框")->text().isEmpty());
}

TEST_F(EventsGui, ASavedStatusShowsAgainOnReselection)
{
    openWith({event("甲", Today.addDays(10)), event("乙", Today.addDays(20))});
    showEventsOf(20);
    QComboBox *statusBox = w<QComboBox>("当前事务执行状况组合框");
    clickRow(list(EventsPage::Current), 0);
    statusBox->setFocus();
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user,
    // so the test emits it. The page answers by moving the focus to 焦点框.
    statusBox->setCurrentIndex(2);
    Q_EMIT statusBox->activated(2);
    EXPECT_EQ(h.window().focusWidget(), h.find<QLineEdit>("焦点框"));
    press("保存当前事务按钮");
    // Index 2 in the order 待执行, 已完成, 已取消, 已失败.
    EXPECT_EQ(events::decodeList(storedList(20)).at(0).status, "已取消");

    // Leaving the row and coming back refills the boxes, so the 已取消 seen at the end comes from the
    // saved entry and not from what was left in the box.
    clickRow(list(EventsPage::Current), 1);
    EXPECT_EQ(statusBox->currentText(), "待执行");
    EXPECT_EQ(w("当前事务主题编辑框")->text(), "乙");
    EXPECT_EQ(list(EventsPage::Current)->topLevelItem(1)->text(0), "√");
    EXPECT_EQ(list(EventsPage::Current)->topLevelItem(0)->text(0), "");
    clickRow(list(EventsPage::Current), 0);
    EXPECT_EQ(statusBox->currentText(), "已取消");
    EXPECT_EQ(w<QPlainTextEdit>("当前事务内容编辑框")->toPlainText(), "甲的内容");
}

TEST_F(EventsGui, MovingToHistoryTakesTheStoredVersion)
{
    openWith({event("今天的", Today), event("以后的", Today.addDays(40))});
    EXPECT_EQ(status(), "有提醒");
    showEventsOf(20);
    clickRow(list(EventsPage::Current), 0);
    // These two edits are not saved. The entry moves as it is stored, so the history must hold the
    // subject 今天的 with anniversary 假, and the edits are lost.
    typeSubject(EventsPage::Current, "改了没存");
    w<QCheckBox>("当前纪念日选择框")->setChecked(true);
    press("转为历史按钮");

    EXPECT_EQ(page()->subTabs()->currentIndex(), EventsPage::History);
    const QList<EventEntry> history = events::decodeList(storedList(20, History));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0], event("今天的", Today));
    EXPECT_EQ(events::decodeList(storedList(20)), QList<EventEntry>({event("以后的", Today.addDays(40))}));
    EXPECT_EQ(w("历史事务主题编辑框")->text(), "今天的");
    EXPECT_EQ(list(EventsPage::History)->topLevelItem(0)->text(0), "√");
    EXPECT_TRUE(w("当前事务主题编辑框")->text().isEmpty());
    // The moved entry was the one due. Its date is still today, but an entry in the history does
    // not remind.
    EXPECT_EQ(status(), "无提醒");
    EXPECT_FALSE(general()->eventMarkerShowsDue());

    // And back: the history entry returns to the current list.
    clickRow(list(EventsPage::History), 0);
    press("转为当前按钮");
    EXPECT_EQ(page()->subTabs()->currentIndex(), EventsPage::Current);
    EXPECT_EQ(storedList(20, History), QString());
    // Its date is 40 days before the other entry's, so it sorts to the front again and is the
    // current entry.
    EXPECT_EQ(events::decodeList(storedList(20)).first().subject, "今天的");
    EXPECT_EQ(page()->currentEntry(EventsPage::Current), 1);
    EXPECT_EQ(status(), "有提醒");
    EXPECT_TRUE(general()->eventMarkerShowsDue());
}

TEST_F(EventsGui, EditorsRefuseSeparatorsAndNonDigitDays)
{
    openWith({});
    showEventsOf(20);
    QLineEdit *subject = w("当前事务主题编辑框");
    subject->clear();
    // Typing drops just the separators and keeps the characters around them. A ■ or ◎ let through
    // would split the stored text into extra fields or entries.
    type(subject, "甲■乙◎丙");
    EXPECT_EQ(subject->text(), "甲乙丙");
    QPlainTextEdit *content = w<QPlainTextEdit>("当前事务内容编辑框");
    content->clear();
    // Inserted in one piece, as a paste would be. The box also drops ◇, □ and ⊙, which the encoded
    // event list does not use, and keeps the line break.
    content->insertPlainText("第一行◇\n第二□行⊙");
    EXPECT_EQ(content->toPlainText(), "第一行\n第二行");
    QLineEdit *advance = w("当前事务提前提醒编辑框");
    advance->clear();
    // Only the digits get through, and they join up: 3 and 1 make 31.
    type(advance, "三3天 1");
    EXPECT_EQ(advance->text(), "31");
    advance->clear();
    type(advance, "\uFF17"); // a full-width 7
    EXPECT_EQ(advance->text(), "7");

    // The advance box still holds the 7 typed above, so an event seven days off is due at once and
    // the status turns to 有提醒.
    w<QDateEdit>("当前事务日期框")->setDate(Today.addDays(7));
    press("加入当前事务按钮");
    const QList<EventEntry> stored = events::decodeList(storedList(20));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].subject, "甲乙丙");
    EXPECT_EQ(stored[0].advance, "7");
    EXPECT_EQ(status(), "有提醒");
}

TEST_F(EventsGui, TheWindowOpensOncePerDayWhenAsked)
{
    // With this setting on, showing the window writes the day into the database as a stamp.
    // Opening the file again on that day then still sets the status but brings up no window.
    h.writeSetting(QStringLiteral("DRZTXYC"), QStringLiteral("真"));
    EventEntry today = event("今天", Today);
    // Three overdue days keep the event due on 21 May, when the clock has moved on; with 0 there
    // would be nothing to show on that day.
    today.overdue = "3";
    const QString path = makeDatabase({today});
    open(path);
    EXPECT_EQ(status(), "有提醒");
    ASSERT_TRUE(reminderWindow());
    EXPECT_TRUE(reminderWindow()->isVisible());
    EXPECT_EQ(reminderWindow()->windowTitle(), "事务提醒");
    EXPECT_FALSE(reminderWindow()->isModal());
    EXPECT_EQ(stamp(), text::dateText(Today));
    reminderWindow()->close();
    settle();
    EXPECT_FALSE(reminderWindow());

    open(path);
    EXPECT_EQ(status(), "有提醒");
    EXPECT_FALSE(reminderWindow());

    // The menu item still opens it, and the stamp is written again.
    ASSERT_TRUE(h.window().store().goTo(1));
    // An old date is put in so that today's stamp, found after the menu item, must have been
    // written by it.
    ASSERT_TRUE(h.window().store().write(F::提醒日期戳, QStringLiteral("2000年1月1日")));
    h.action("今日提醒")->trigger();
    ASSERT_TRUE(reminderWindow());
    EXPECT_EQ(stamp(), text::dateText(Today));
    // A second time it is brought forward, not opened again.
    ReminderWindow *opened = reminderWindow();
    h.action("今日提醒")->trigger();
    EXPECT_EQ(reminderWindow(), opened);

    // On the next day it opens again, now for an overdue event.
    opened->close();
    // The stamp still says 20 May when the clock reaches the 21st, so the file counts as not yet
    // reminded that day.
    h.clock.set(QDateTime(Today.addDays(1), QTime(8, 0)));
    open(path);
    ASSERT_TRUE(reminderWindow());
    EXPECT_EQ(reminderWindow()->list()->topLevelItem(0)->text(3), "延误");
    EXPECT_EQ(stamp(), text::dateText(Today.addDays(1)));

    // Without "一天只提醒一次" it opens every time, and the stamp is left alone.
    reminderWindow()->close();
    h.writeSetting(QStringLiteral("DRZTXYC"), QStringLiteral("假"));
    h.window().store().goTo(1);
    // Emptied so that a stamp written by the next opening would show; it must still be empty once
    // the window is there.
    h.window().store().write(F::提醒日期戳, QString());
    open(path);
    ASSERT_TRUE(reminderWindow());
    EXPECT_EQ(stamp(), QString());
    // "ZDTX" off: never automatically.
    reminderWindow()->close();
    h.writeSetting(SettingKey::AutoReminder, QStringLiteral("假"));
    open(path);
    EXPECT_FALSE(reminderWindow());
    EXPECT_EQ(status(), "有提醒");
}

TEST_F(EventsGui, TheWindowListsTheDueEventsOfEveryone)
{
    // Stored with the year 1990; the anniversary flag is what makes it due on 20 May 2024.
    EventEntry anniversary = event("生日", QDate(1990, 5, 20));
    anniversary.anniversary = "真";
    open(makeDatabase({event("后天", Today.addDays(2), EventStatus::Pending, "2"), anniversary},
                      {event("今天", Today), event("已完成", Today, EventStatus::Done)}));
    ReminderWindow *window = reminderWindow();
    ASSERT_TRUE(window);
    QTreeWidget *rows = window->list();
    // Four events are stored and three are due: 已完成 is dated today as well but drops out for its
    // status.
    ASSERT_EQ(rows->topLevelItemCount(), 3);
    // The columns are person, selection mark, subject, kind, date and anniversary. The rows are
    // not in record order: 李四 is stored before 张三, yet 张三's anniversary comes first and his
    // advance reminder last.
    const QStringList expected[] = {{"张三", "√", "生日", "今日事务", "1990年5月20日（今年：2024年5月20日）", "是"},
                                    {"李四", "", "今天", "今日事务", "2024年5月20日", ""},
                                    {"张三", "", "后天", "提前提醒", "2024年5月22日", ""}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(rows->topLevelItem(row)->text(column), expected[row][column]) << row << "," << column;
    }
    EXPECT_FALSE(rows->topLevelItem(0)->icon(0).isNull());
    // Rows count from 1 here, and 0 means that none is selected, as the click below the last row
    // shows.
    EXPECT_EQ(window->currentRow(), 1);
    EXPECT_EQ(window->details()->toPlainText(),
              "【事务主题】：生日\n【事务内容】：生日的内容\n【策略方法】：生日的策略");

    clickRow(rows, 2);
    EXPECT_EQ(window->currentRow(), 3);
    EXPECT_EQ(rows->topLevelItem(2)->text(1), "√");
    EXPECT_EQ(rows->topLevelItem(0)->text(1), "");
    EXPECT_TRUE(window->details()->toPlainText().startsWith("【事务主题】：后天"));

    // A click below the last row lets go of the selection.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(20, rows->viewport()->height() - 3));
    EXPECT_EQ(window->currentRow(), 0);
    EXPECT_TRUE(rows->selectedItems().isEmpty());
    EXPECT_TRUE(window->details()->toPlainText().isEmpty());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(rows->topLevelItem(row)->text(1), "");

    // The rows belong to the open database: closing it closes the window.
    h.dialogs.fileNames.push_back(QString()); // the file dialog cancelled
    h.window().openDatabase();                // the file dialog is cancelled
    settle();
    EXPECT_FALSE(h.window().state().databaseOpen);
    EXPECT_FALSE(reminderWindow());
    EXPECT_EQ(status(), "");
}

TEST_F(EventsGui, TheWindowClosesByItsButtonAndByEsc)
{
    for (const char *how : {"button", "Esc"}) {
        open(makeDatabase({event("今天", Today)}));
        ReminderWindow *window = reminderWindow();
        ASSERT_TRUE(window) << how;
        // QByteArray makes this a comparison of the text; comparing the two pointers would compare
        // addresses.
        if (QByteArray(how) == "button") {
            w<QPushButton>("提醒关闭按钮")->click();
        } else {
            window->activateWindow();
            // The key goes to the list and not to the window itself, so Esc must work while the
            // focus is inside.
            QTest::keyClick(window->list(), Qt::Key_Escape);
        }
        settle();
        EXPECT_FALSE(reminderWindow()) << how;
        EXPECT_TRUE(h.window().state().databaseOpen) << how;
    }
}

TEST(ReminderWindowDates, AnAnniversaryShowsTheDayItIsDueFor)
{
    struct Case {
        QDate set, today;
        bool anniversary;
        QString cell;
    };
    // The date in brackets is the occurrence the reminder is for, with five days allowed both
    // ways. From 30 December 2026 the next 2 January is 3 days ahead, so it reads 明年; from 2
    // January 2027 the last 30 December is 3 days back, so it reads 去年. 29 February is shown as 28
    // February 2027. When the occurrence is the stored date itself, there is no bracket.
    const Case cases[] = {
        {QDate(2015, 6, 1), QDate(2026, 5, 30), true, "2015年6月1日（今年：2026年6月1日）"},
        {QDate(2015, 1, 2), QDate(2026, 12, 30), true, "2015年1月2日（明年：2027年1月2日）"},
        {QDate(2015, 12, 30), QDate(2027, 1, 2), true, "2015年12月30日（去年：2026年12月30日）"},
        {QDate(2016, 2, 29), QDate(2027, 2, 27), true, "2016年2月29日（今年：2027年2月28日）"},
        {QDate(2026, 6, 1), QDate(2026, 5, 30), true, "2026年6月1日"},  // entered this year
        {QDate(2026, 6, 1), QDate(2026, 5, 30), false, "2026年6月1日"}, // not an anniversary
    };
    for (const Case &c : cases) {
        ReminderEntry entry;
        entry.event = event("纪念", c.set, EventStatus::Pending, "5");
        entry.event.overdue = "5";
        entry.event.anniversary = c.anniversary ? "真" : "假";
        EXPECT_EQ(ReminderWindow::dateCell(entry, c.today), c.cell) << c.cell.toStdString();
    }
}

TEST_F(EventsGui, DeletingTheOnlyDueEventClosesTheWindow)
{
    open(makeDatabase({event("今天", Today), event("以后", Today.addDays(30))}));
    ASSERT_TRUE(reminderWindow());
    showEventsOf(20);
    // Another change that leaves something due refills the open window.
    clickRow(list(EventsPage::Current), 1);
    // The second event moves from 30 days off to today, so the open window goes from one row to
    // two.
    w<QDateEdit>("当前事务日期框")->setDate(Today);
    press("保存当前事务按钮");
    ASSERT_TRUE(reminderWindow());
    EXPECT_EQ(reminderWindow()->list()->topLevelItemCount(), 2);

    for (int i = 0; i < 2; ++i) {
        // After the first deletion the remaining entry moves up, so row 0 is right both times.
        clickRow(list(EventsPage::Current), 0);
        press("删除当前事务按钮");
    }
    settle();
    EXPECT_FALSE(reminderWindow());
    EXPECT_EQ(status(), "无提醒");
    EXPECT_FALSE(general()->eventMarkerShowsDue());
}

TEST_F(EventsGui, ALargeFileShowsItsTreeFirstAndRemindsWhenTheScanEnds)
{
    // More persons than the first piece of the scan reads; the one with something due comes last.
    const int persons = Reminders::FirstPieceRows + 2 * Reminders::PieceRows;
    DatabaseBuilder db(h.dataPath(QStringLiteral("large.edb")));
    {
        // One transaction covers the many inserts, and the inner block ends it before db.close()
        // is called.
        StoreTransaction transaction(db.store());
        std::vector<int> children;
        for (int i = 0; i < persons; ++i)
            children.push_back(100 + i);
        db.person(1, QStringLiteral("我"), Gender::Male, 1).children(children);
        // The numbers run from 100 to 100 + persons - 1. The loop stops one short, because the
        // last number belongs to 张三, who is written separately with his event.
        for (int i = 0; i < persons - 1; ++i)
            db.person(100 + i, QStringLiteral("人%1").arg(i), Gender::Female);
        db.person(100 + persons - 1, QStringLiteral("张三"), Gender::Male)
            .with({{F::姓名, QStringLiteral("张三")}, {Current, events::encodeList({event("今天", Today)})}});
        ASSERT_TRUE(transaction.commit());
    }
    h.dialogs.fileNames.push_back(db.close());
    // The open() helper is not used, as its settle() could let the scan run on and the state in
    // the middle of it would be missed.
    h.window().openDatabase();
    ASSERT_TRUE(h.window().state().databaseOpen);
    // The tree is there at once; the scan is not over, and the status cell claims nothing yet.
    ASSERT_EQ(h.window().mainTree()->topLevelItemCount(), 1);
    EXPECT_EQ(h.window().mainTree()->topLevelItem(0)->childCount(), persons);
    EXPECT_TRUE(h.window().reminders()->isScanning());
    EXPECT_FALSE(reminderWindow());
    EXPECT_EQ(status(), QString());
    ASSERT_TRUE(waitFor([&] { return reminderWindow() != nullptr; }));
    EXPECT_FALSE(h.window().reminders()->isScanning());
    EXPECT_EQ(status(), "有提醒");
    EXPECT_EQ(reminderWindow()->list()->topLevelItemCount(), 1);
    // Then the names' pinyin is made ready, and the filter box finds by it.
    ASSERT_TRUE(waitFor([&] { return !h.window().directoryWarmer()->isRunning(); }));
    // zs are the pinyin initials of 张三 (zhang san). 我 and the names beginning with 人 have other
    // initials, so one match is expected. The wait above is needed because the filter relies on
    // the pinyin being ready.
    h.window().treeFilter()->setText(QStringLiteral("zs"));
    EXPECT_EQ(h.window().treeFilter()->shownCount(), 1);
    reminderWindow()->close();
}

TEST_F(EventsGui, ClosingWhileTheScanGoesOnEndsIt)
{
    const int persons = Reminders::FirstPieceRows + 2 * Reminders::PieceRows;
    DatabaseBuilder db(h.dataPath(QStringLiteral("large.edb")));
    {
        StoreTransaction transaction(db.store());
        // Everyone here has an event due today, so rows left over from this scan would show up in
        // the final count of 1.
        for (int i = 0; i < persons; ++i)
            db.person(100 + i, QStringLiteral("人%1").arg(i), Gender::Female, i + 1)
                .with({{Current, events::encodeList({event("今天", Today)})}});
        ASSERT_TRUE(transaction.commit());
    }
    h.dialogs.fileNames.push_back(db.close());
    h.window().openDatabase();
    ASSERT_TRUE(h.window().reminders()->isScanning());
    // Another file opened meanwhile: the first scan ends unseen, the second one reminds of its own persons.
    h.dialogs.fileNames.push_back(makeDatabase({event("今天", Today)}));
    h.window().openDatabase();
    ASSERT_TRUE(h.window().state().databaseOpen);
    EXPECT_FALSE(h.window().reminders()->isScanning());
    // The scan is over, but the window may come a moment later, so it is waited for.
    ASSERT_TRUE(waitFor([&] { return reminderWindow() != nullptr; }));
    settle();
    EXPECT_EQ(reminderWindow()->list()->topLevelItemCount(), 1);
    reminderWindow()->close();
}

TEST_F(EventsGui, DoubleClickRevealsAPersonInUnloadedGroups)
{
    open(makeDatabase({}, {event("看望", Today)}));
    ReminderWindow *window = reminderWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(h.window().treeModel()->instancesOf(12).isEmpty()); // not loaded yet
    QTreeWidget *rows = window->list();
    const QRect r = rows->visualItemRect(rows->topLevelItem(0));
    // A real double click: a click, then the second press that the system reports as a double click.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, r.center());
    settle();
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 12);
    QTreeWidgetItem *current = h.window().mainTree()->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(TreeModel::numberOf(current), 12);
    // The path shows that both groups on the way, 亲人 and 表亲, were loaded to reach him.
    EXPECT_EQ(TreeModel::pathOf(current), "我/亲人/表亲/李四");
    EXPECT_EQ(h.find<QLineEdit>("姓名编辑框1")->text(), "李四");
    EXPECT_TRUE(window->isVisible()); // the window stays open
    EXPECT_TRUE(general()->eventMarkerShowsDue());
}

TEST_F(EventsGui, TheReminderChoicesMirrorEachOther)
{
    open(makeDatabase({event("今天", Today)}));
    ReminderWindow *window = reminderWindow();
    ASSERT_TRUE(window);
    h.window().showPage(Page::Settings);
    settle();
    auto *showBox = w<QCheckBox>("显示提醒选择框");
    auto *onceBox = w<QCheckBox>("登录只提醒一次选择框");
    ASSERT_TRUE(showBox->isChecked());
    ASSERT_FALSE(onceBox->isChecked());
    // The once-a-day boxes on page and window show the same value, while noMoreBox is the opposite
    // of showBox: unchecked as long as reminders are shown.
    EXPECT_FALSE(window->oncePerDayBox()->isChecked());
    EXPECT_FALSE(window->noMoreBox()->isChecked());

    // Window to settings page.
    ASSERT_TRUE(h.window().store().goTo(1));
    // Emptied so that the date found after the click must come from ticking the box and not from
    // an earlier opening.
    ASSERT_TRUE(h.window().store().write(F::提醒日期戳, QString()));
    MainWindowHarness::clickBox(window->oncePerDayBox());
    EXPECT_TRUE(onceBox->isChecked());
    EXPECT_EQ(h.settings().readSetting("DRZTXYC"), "真");
    EXPECT_EQ(stamp(), text::dateText(Today)); // written at once
    // Ticking no-more unticks the show box, and once-a-day goes off with it in both places, so
    // both settings end at 假.
    MainWindowHarness::clickBox(window->noMoreBox());
    EXPECT_FALSE(showBox->isChecked());
    EXPECT_FALSE(onceBox->isChecked());
    EXPECT_FALSE(window->oncePerDayBox()->isChecked());
    EXPECT_EQ(h.settings().readSetting("ZDTX"), "假");
    EXPECT_EQ(h.settings().readSetting("DRZTXYC"), "假");

    // Settings page to window.
    MainWindowHarness::clickBox(showBox);
    EXPECT_FALSE(window->noMoreBox()->isChecked());
    EXPECT_EQ(h.settings().readSetting("ZDTX"), "真");
    MainWindowHarness::clickBox(onceBox);
    EXPECT_TRUE(window->oncePerDayBox()->isChecked());
    EXPECT_EQ(h.settings().readSetting("DRZTXYC"), "真");
    // Unticking the show box works like ticking no-more in the window: once-a-day is cleared on
    // both sides and in the settings.
    MainWindowHarness::clickBox(showBox);
    EXPECT_TRUE(window->noMoreBox()->isChecked());
    EXPECT_FALSE(window->oncePerDayBox()->isChecked());
    EXPECT_FALSE(onceBox->isChecked());
    EXPECT_EQ(h.settings().readSetting("DRZTXYC"), "假");
}

TEST_F(EventsGui, TheWindowHidesWithTheMainWindow)
{
    open(makeDatabase({event("今天", Today)}));
    for (bool tray : {true, false}) {
        // This holds in the second round too, because the window was hidden and not closed. The
        // round runs with and without a tray, and both times the window goes and comes back with
        // the main window.
        ASSERT_TRUE(reminderWindow());
        h.shell.tray = tray;
        h.window().hideToTray();
        settle();
        EXPECT_FALSE(reminderWindow()->isVisible()) << tray;
        h.dialogs.passwords.push_back(QString());
        h.window().showFromTray();
        settle();
        EXPECT_TRUE(reminderWindow()->isVisible()) << tray;
    }
}

// A lunar birthday due today joins the reminders; the settings page's box takes it out at the next scan.
TEST_F(EventsGui, ALunarBirthdayRemindsUntilTurnedOff)
{
    const QString path = makeDatabase({}, {});
    // Today, 2024-05-20, is the 13th of the fourth lunar month.
    const QDate birth = ChineseCalendar::solarDate({1990, 4, 13, false});
    // Three fields work together: the birth date, the flag that marks it exact, without which a
    // birthday does not count, and the lunar flag, which selects the lunar rule. The builder is a
    // temporary that is destroyed at the end of this statement, before the file is opened by the
    // window.
    DatabaseBuilder::reopen(path)
        .record(12)
        .with(F::出生日, text::dateText(birth))
        .with(F::生日准确, true)
        .with(F::显示农历, true);
    open(path);
    EXPECT_EQ(status(), "有提醒");
    ReminderWindow *window = reminderWindow();
    ASSERT_TRUE(window);
    QTreeWidget *rows = window->list();
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    // The last column stays empty although a birthday returns yearly.
    const QStringList expected = {"李四", "√", "生日", "农历生日", "2024年5月20日", ""};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(rows->topLevelItem(0)->text(column), expected[column]) << column;
    EXPECT_EQ(window->details()->toPlainText(), "【生日】：农历四月十三（公历2024年5月20日），满34岁");

    // Double-clicking the row reveals the person; the general page's due marker stays for events.
    const QRect r = rows->visualItemRect(rows->topLevelItem(0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, r.center());
    settle();
    EXPECT_EQ(h.window().currentPerson().itemNumber(), 12);
    EXPECT_EQ(TreeModel::pathOf(h.window().mainTree()->currentItem()), "我/亲人/表亲/李四");
    EXPECT_FALSE(general()->eventMarkerShowsDue());

    h.window().showPage(Page::Settings);
    settle();
    auto *birthdayBox = w<QCheckBox>("提醒生日选择框");
    auto *advanceBox = w<QSpinBox>("生日提前天数数字框");
    EXPECT_TRUE(birthdayBox->isChecked());
    EXPECT_EQ(advanceBox->value(), 3);
    // Unticking takes effect on the open database: the status changes, and the window closes
    // because it has no row left.
    MainWindowHarness::clickBox(birthdayBox);
    settle();
    EXPECT_EQ(h.settings().readSetting("SRTX"), "假");
    EXPECT_EQ(status(), "无提醒");
    EXPECT_FALSE(reminderWindow());
    h.action("今日提醒")->trigger();
    EXPECT_EQ(h.dialogs.lastText(), "今日没有需要提醒的事务。");

    // Back on; a birthday three days ahead counts only while the advance days reach it.
    MainWindowHarness::clickBox(birthdayBox);
    // The clock goes back to 17 May, three days before the birthday, so the default of 3 reaches
    // it and the 2 set further down does not. The menu item looks for due entries afresh, which is
    // how the moved clock comes to count.
    h.clock.set(QDateTime(Today.addDays(-3), QTime(9, 0)));
    h.action("今日提醒")->trigger();
    settle();
    ASSERT_TRUE(reminderWindow());
    EXPECT_EQ(reminderWindow()->list()->topLevelItem(0)->text(3), "农历生日");
    advanceBox->setValue(2);
    settle();
    EXPECT_EQ(h.settings().readSetting("SRTQ"), "2");
    EXPECT_EQ(status(), "无提醒");
    EXPECT_FALSE(reminderWindow());
}

// A birthday saved on the personal page counts at once: the page's save and the box that writes at once both
// bring the person's reminders up to date, without waiting for the next scan.
TEST_F(EventsGui, ABirthdaySavedOnAPageCountsAtOnce)
{
    openWith({});
    EXPECT_EQ(status(), "无提醒");
    showEventsOf(20);
    h.window().tabs()->setCurrentIndex(Page::Personal);
    settle();
    auto *dateBox = w<QDateEdit>("生日日期框");
    // The same button starts the editing and, pressed again, saves it.
    press("个人信息修改按钮");
    dateBox->setDate(QDate(1990, 5, 21)); // tomorrow, within the three days ahead
    press("个人信息修改按钮");
    settle();
    EXPECT_EQ(status(), "无提醒"); // not yet marked exact

    // No editing has to be started for this box. The exact flag was the missing condition, so the
    // date saved before counts from now on.
    MainWindowHarness::clickBox(w<QCheckBox>("生日准确选择框"));
    settle();
    EXPECT_EQ(status(), "有提醒");

    press("个人信息修改按钮");
    // 32 days ahead, far beyond the advance days, so saving takes the reminder away again.
    dateBox->setDate(QDate(1990, 6, 21));
    press("个人信息修改按钮");
    settle();
    EXPECT_EQ(status(), "无提醒");
}

TEST_F(EventsGui, NothingDue)
{
    // Nine days off with advance 0 is not due, so the menu item answers with a message and opens
    // no window.
    openWith({event("以后", Today.addDays(9))});
    EXPECT_EQ(status(), "无提醒");
    h.action("今日提醒")->trigger();
    EXPECT_EQ(h.dialogs.lastText(), "今日没有需要提醒的事务。");
    EXPECT_FALSE(reminderWindow());
}

TEST(ListEditor, ColumnWidthsFollowThePageWidth)
{
    // These widths hold for any tested page width up to 715, so a narrow page does not shrink
    // them. Beyond that the rows fit one pixel per 8 above 708 for the columns after the first:
    // (716 - 708) / 8 = 1 and (1028 - 708) / 8 = 40. The first column gains 1 and 20.
    const QList<int> base = {26, 250, 110, 70, 70, 70, 58};
    EXPECT_EQ(EventsPage::columnWidthsFor(600), base);
    EXPECT_EQ(EventsPage::columnWidthsFor(715), base);
    EXPECT_EQ(EventsPage::columnWidthsFor(716), QList<int>({27, 251, 111, 71, 71, 71, 59}));
    EXPECT_EQ(EventsPage::columnWidthsFor(1028), QList<int>({46, 290, 150, 110, 110, 110, 98}));
}

TEST(SeparatorGuard, KeepsTheValidatorABoxHadBefore)
{
    QLineEdit box;
    ByteLengthValidator::limitToField(&box, QStringLiteral("姓名"));
    // Read before guard() is called, while the box's validator is sure to be the
    // ByteLengthValidator that the cast expects.
    const int limit = qobject_cast<const ByteLengthValidator *>(box.validator())->maxBytes();
    SeparatorGuard::guard(&box);
    EXPECT_TRUE(SeparatorGuard::isGuarded(&box));
    // In a line edit an insertion holding a separator is refused as a whole, so 甲 does not get in
    // either. The plain text box at the end drops just the separators and keeps 甲.
    box.insert(QStringLiteral("甲◎"));
    EXPECT_EQ(box.text(), QString());
    // x takes one byte, so this fills the box exactly to its limit; the y after it must be
    // refused, which shows that the length limit still applies under the guard.
    box.insert(QString(limit, QLatin1Char('x')));
    box.insert(QStringLiteral("y"));
    EXPECT_EQ(box.text().size(), limit);

    // A date box inside a guarded editor keeps its own validation.
    QWidget editor;
    // Both boxes are children of editor, which deletes them when it goes out of scope.
    auto *date = new QDateEdit(QDate(2024, 5, 20), &editor);
    auto *note = new QPlainTextEdit(&editor);
    SeparatorGuard::guardAll(&editor);
    EXPECT_TRUE(SeparatorGuard::isGuarded(note));
    // A QDateEdit has a QLineEdit of its own inside. guardAll() must pass it over, although it is
    // a descendant of the editor like the note box.
    EXPECT_FALSE(SeparatorGuard::isGuarded(date->findChild<QLineEdit *>()));
    note->setPlainText(QStringLiteral("□甲■"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("甲"));
}

} // namespace
