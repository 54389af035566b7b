#include "StoreFixture.h"

#include "common/DateText.h"
#include "events/ReminderBook.h"

using namespace yw;

namespace
{

const QString CurrentEvents = QStringLiteral("当前事务");

EventEntry event(const QString &subject, const QString &date, const QString &advance = "0",
                 const QString &status = EventStatus::Pending)
{
    return {subject, "内容", "策略", date, advance, "0", status, "假"};
}

class ReminderBookTest : public StoreFixture
{
protected:
    const QDate today{2024, 5, 20};

    void SetUp() override { createOpen(); }

    void add(int number, const QString &name, const QString &gender, const QList<EventEntry> &events, int top = 0,
             const QString &caption = {})
    {
        PersonRecord r;
        r.setValue(F::项目编号, number);
        r.setValue(F::项目名称, caption.isEmpty() ? name : caption);
        r.setValue(F::姓名, name);
        r.setValue(F::性别, gender);
        r.setValue(F::顶层位置号, top);
        r.setValue(CurrentEvents, events::encodeList(events));
        ASSERT_TRUE(store.appendRecord(r));
    }

    void setEvents(int number, const QList<EventEntry> &events)
    {
        ASSERT_TRUE(store.findRecord(number));
        ASSERT_TRUE(store.write(CurrentEvents, events::encodeList(events)));
    }

    static QStringList subjects(const ReminderBook &book)
    {
        QStringList out;
        for (const ReminderEntry &e : book.entries())
            out << e.event.subject;
        return out;
    }
};

TEST_F(ReminderBookTest, ScanFindsDueEventsOfPersonsSortedByDate)
{
    add(1, "我", Gender::Male, {}, 1);
    add(2, "张三", Gender::Male, {event("晚", "2024年5月22日", "3"), event("完成", "2024年5月20日", "0", "已完成")});
    add(3, "亲人", Gender::Group, {event("组", "2024年5月20日")}); // a group is never scanned
    add(4, "李四", Gender::Female, {event("早", "2024年5月20日"), event("远", "2024年7月1日")}, 2);
    add(5, "王五", Gender::Unknown, {});
    add(6, "", Gender::Male, {event("无名", "2024年5月23日", "5")}, 0, "小赵"); // named by the tree's caption

    ReminderBook book;
    EXPECT_TRUE(book.scan(store, today));
    EXPECT_EQ(book.scanDay(), today);
    EXPECT_EQ(subjects(book), QStringList({"早", "晚", "无名"}));
    EXPECT_EQ(book.entries().last().name, "小赵");
    const ReminderEntry &first = book.entries().first();
    EXPECT_EQ(first.name, "李四");
    EXPECT_EQ(first.gender, "女");
    EXPECT_EQ(first.itemNumber, 4);
    EXPECT_EQ(first.topPosition, 2);
    EXPECT_EQ(first.kind, DueKind::Today);
    EXPECT_EQ(first.event.content, "内容");
    EXPECT_EQ(book.entries().at(1).kind, DueKind::Advance);

    ReminderBook later;
    EXPECT_FALSE(later.scan(store, QDate(2024, 8, 1)));
    EXPECT_TRUE(later.entries().isEmpty());
}

TEST_F(ReminderBookTest, UpdatingOnePersonGivesWhatAFullScanGives)
{
    add(1, "我", Gender::Male, {event("我的", "2024年5月21日", "1")}, 1);
    add(2, "张三", Gender::Male, {event("甲", "2024年5月20日")});
    add(3, "李四", Gender::Female, {event("乙", "2024年5月20日")});
    add(4, "王五", Gender::Unknown, {});
    add(5, "分组", Gender::Group, {});
    add(6, "", Gender::Male, {}, 0, "小赵");

    ReminderBook book;
    book.scan(store, today);
    const auto check = [&](const char *step) {
        ReminderBook full;
        full.scan(store, today);
        EXPECT_EQ(book.entries(), full.entries()) << step;
        EXPECT_EQ(book.isDue(), full.isDue()) << step;
    };

    setEvents(4, {event("丙", "2024年5月20日"), event("丁", "2024年5月21日", "1")});
    book.update(store, 4, today);
    check("a person gains due events");
    EXPECT_EQ(subjects(book), QStringList({"甲", "乙", "丙", "我的", "丁"}));

    setEvents(2, {});
    book.update(store, 2, today);
    check("a person loses them");

    setEvents(3, {event("乙", "2024年5月20日", "0", EventStatus::Done)});
    book.update(store, 3, today);
    check("an event is done");

    setEvents(5, {event("组", "2024年5月20日")});
    book.update(store, 5, today);
    check("a group's list");

    book.update(store, 99, today);
    check("a number no record has");

    setEvents(6, {event("无名", "2024年5月20日")});
    book.update(store, 6, today);
    check("a person without a name");

    for (int number : {1, 4, 6}) {
        setEvents(number, {});
        book.update(store, number, today);
    }
    check("nothing due any more");
    EXPECT_FALSE(book.isDue());

    // On another day the update scans the whole file again.
    setEvents(2, {event("明", "2024年5月21日")});
    setEvents(3, {event("后", "2024年5月21日")});
    book.update(store, 2, QDate(2024, 5, 21));
    EXPECT_EQ(book.scanDay(), QDate(2024, 5, 21));
    EXPECT_EQ(subjects(book), QStringList({"明", "后"}));
}

TEST_F(ReminderBookTest, BirthdaysJoinTheEventsSortedByDate)
{
    const auto birthday = [&](int number, const QString &date, bool exact, bool lunar) {
        ASSERT_TRUE(store.findRecord(number));
        ASSERT_TRUE(store.write(QStringLiteral("出生日"), date));
        ASSERT_TRUE(store.write(QStringLiteral("生日准确"), exact));
        ASSERT_TRUE(store.write(QStringLiteral("显示农历"), lunar));
    };
    // Today, 2024-05-20, is the 13th of the fourth lunar month.
    const QDate lunarBirth = ChineseCalendar::solarDate({1990, 4, 13, false});
    add(1, "张三", Gender::Male, {event("晚", "2024年5月22日", "3")});
    add(2, "李四", Gender::Female, {});
    add(3, "王五", Gender::Male, {});
    add(4, "赵六", Gender::Male, {});
    add(5, "孙七", Gender::Male, {});
    add(6, "亲人", Gender::Group, {});
    add(7, "周八", Gender::Female, {});
    birthday(1, "1980年5月21日", true, false);
    birthday(2, text::dateText(lunarBirth), true, true);
    birthday(3, "1980年5月20日", false, false); // not exact
    birthday(4, "", true, false);
    birthday(5, "不详", true, false);
    birthday(6, "1980年5月20日", true, false);   // a group
    birthday(7, " 1980年5月23日 ", true, false); // spaces around the date

    ReminderBook book;
    EXPECT_TRUE(book.scan(store, today));
    EXPECT_EQ(subjects(book), QStringList({"生日", "生日", "晚", "生日"}));
    EXPECT_EQ(book.entries().at(3).name, "周八");
    EXPECT_EQ(book.entries().at(3).gender, "女");
    const ReminderEntry &lunar = book.entries().at(0);
    EXPECT_EQ(lunar.name, "李四");
    EXPECT_EQ(lunar.itemNumber, 2);
    EXPECT_EQ(lunar.kindText(), "农历生日");
    EXPECT_EQ(lunar.kind, DueKind::Today);
    EXPECT_EQ(lunar.event.setDate, "2024年5月20日");
    EXPECT_EQ(lunar.birthday.age, 34);
    const ReminderEntry &solar = book.entries().at(1);
    EXPECT_EQ(solar.name, "张三");
    EXPECT_EQ(solar.kindText(), "生日");
    EXPECT_EQ(solar.kind, DueKind::Advance);
    EXPECT_EQ(solar.birthday.age, 44);
    EXPECT_EQ(book.entries().at(2).kindText(), "提前提醒");

    book.setBirthdayChoice({true, 0});
    book.scan(store, today);
    EXPECT_EQ(subjects(book), QStringList({"生日", "晚"}));
    book.setBirthdayChoice({false, 3});
    book.scan(store, today);
    EXPECT_EQ(subjects(book), QStringList({"晚"}));

    // A changed choice makes the next update a full scan; an update of one person matches a full scan.
    book.setBirthdayChoice({true, 3});
    book.update(store, 1, today);
    EXPECT_EQ(book.scannedChoice(), book.birthdayChoice());
    EXPECT_EQ(subjects(book), QStringList({"生日", "生日", "晚", "生日"}));
    birthday(3, "1980年5月20日", true, false);
    book.update(store, 3, today);
    ReminderBook full;
    full.scan(store, today);
    EXPECT_EQ(book.entries(), full.entries());
    EXPECT_EQ(full.entries().size(), 5);
}

} // namespace

TEST_F(ReminderBookTest, TheDayStampLivesInTheFirstRecordOnly)
{
    EXPECT_FALSE(ReminderBook::stampIsToday(store, today));
    EXPECT_FALSE(ReminderBook::writeStamp(store, today)); // an empty table has nowhere to keep it
    add(5, QStringLiteral("甲"), Gender::Male, {});
    add(3, QStringLiteral("乙"), Gender::Male, {});
    ASSERT_TRUE(ReminderBook::writeStamp(store, today));
    EXPECT_TRUE(ReminderBook::stampIsToday(store, today));
    EXPECT_FALSE(ReminderBook::stampIsToday(store, today.addDays(1)));
    ASSERT_TRUE(store.findRecord(3));
    EXPECT_EQ(store.read(F::提醒日期戳).toString(), QString());
}
