/*
 * Checks which kind of reminder an event gives on a given day, judged by its date, advance and
 * overdue days, status and anniversary flag. Table rows pass through entryOf into due::kindOf,
 * with the day handed in as an argument, so the system clock plays no part. A second test covers
 * the texts of the kinds and due::anyDue, which judges a whole list.
 */
#include "events/DueRule.h"

#include <gtest/gtest.h>

using namespace yw;

namespace
{

struct Case {
    const char *note;
    QDate today;
    // Date and day counts are kept as text, as in EventEntry, so that unreadable input such as 明天
    // or 三 can be tried.
    QString setDate;
    QString advance;
    QString overdue;
    QString status;
    bool anniversary;
    DueKind kind;
};

EventEntry entryOf(const Case &c)
{
    // Filled by position: subject, content, strategy, date, advance, overdue, status, anniversary.
    // Changing the order of the fields in EventEntry would shift these values.
    return {QStringLiteral("主题"), {}, {}, c.setDate, c.advance, c.overdue, c.status, c.anniversary ? "真" : "假"};
}

const QString Pending = EventStatus::Pending;
constexpr DueKind None = DueKind::None;
constexpr DueKind Today = DueKind::Today;
constexpr DueKind Advance = DueKind::Advance;
constexpr DueKind Overdue = DueKind::Overdue;

TEST(DueRule, Table)
{
    const QDate may20(2024, 5, 20);
    // Both windows include their last day: 23 May is 3 days after 20 May, so advance 3 reaches it
    // and 2 does not. Numbers are read leniently: 3天 counts as 3 and 2.9 is cut to 2, while 三 and
    // -3 reach nothing ahead. The status must match exactly; one trailing space is enough for
    // None.
    const Case cases[] = {
        {"today, pending", may20, "2024年5月20日", "0", "0", Pending, false, Today},
        {"today, done", may20, "2024年5月20日", "0", "0", EventStatus::Done, false, None},
        {"today, cancelled", may20, "2024年5月20日", "0", "0", EventStatus::Cancelled, false, None},
        {"today, failed", may20, "2024年5月20日", "0", "0", EventStatus::Failed, false, None},
        {"3 ahead, advance 3", may20, "2024年5月23日", "3", "0", Pending, false, Advance},
        {"3 ahead, advance 2", may20, "2024年5月23日", "2", "0", Pending, false, None},
        {"1 ahead, advance 3", may20, "2024年5月21日", "3", "0", Pending, false, Advance},
        {"2 ago, overdue 2", may20, "2024年5月18日", "0", "2", Pending, false, Overdue},
        {"2 ago, overdue 1", may20, "2024年5月18日", "0", "1", Pending, false, None},
        {"2 ago, advance 5", may20, "2024年5月18日", "5", "0", Pending, false, None},
        {"last year, overdue", may20, "2023年5月20日", "0", "400", Pending, false, Overdue},
        {"advance typed in words", may20, "2024年5月21日", "三", "0", Pending, false, None},
        {"advance with unit", may20, "2024年5月21日", "3天", "0", Pending, false, Advance},
        {"advance negative", may20, "2024年5月21日", "-3", "0", Pending, false, None},
        {"advance real number", may20, "2024年5月22日", "2.9", "0", Pending, false, Advance},
        {"advance real number cut", may20, "2024年5月23日", "2.9", "0", Pending, false, None},
        {"advance beyond any calendar", may20, "9999年1月1日", "99999999999999999999", "0", Pending, false, Advance},
        {"no date", may20, "明天", "5", "5", Pending, false, None},
        {"empty date", may20, "", "5", "5", Pending, false, None},
        {"status with a space", may20, "2024年5月20日", "0", "0", "待执行 ", false, None},

        // Anniversaries come back every year.
        {"anniversary 1 June, 2024", QDate(2024, 6, 1), "1990年6月1日", "0", "0", Pending, true, Today},
        {"anniversary 1 June, 2031", QDate(2031, 6, 1), "1990年6月1日", "0", "0", Pending, true, Today},
        {"anniversary 1 June, 1995", QDate(1995, 6, 1), "1990年6月1日", "0", "0", Pending, true, Today},
        {"anniversary 1 June, 2 June", QDate(2024, 6, 2), "1990年6月1日", "0", "0", Pending, true, None},
        {"not an anniversary", QDate(2024, 6, 1), "1990年6月1日", "0", "0", Pending, false, None},
        {"anniversary in the future", QDate(2024, 6, 1), "2030年6月1日", "0", "0", Pending, true, Today},

        // Around the turn of the year.
        {"2 Jan, advance 7, 26 Dec", QDate(2024, 12, 26), "2000年1月2日", "7", "0", Pending, true, Advance},
        {"2 Jan, advance 7, 31 Dec", QDate(2024, 12, 31), "2000年1月2日", "7", "0", Pending, true, Advance},
        {"2 Jan, advance 7, 25 Dec", QDate(2024, 12, 25), "2000年1月2日", "7", "0", Pending, true, None},
        {"2 Jan, advance 7, 1 Jan", QDate(2025, 1, 1), "2000年1月2日", "7", "0", Pending, true, Advance},
        {"30 Dec, overdue 5, 3 Jan", QDate(2025, 1, 3), "2000年12月30日", "0", "5", Pending, true, Overdue},
        {"30 Dec, overdue 5, 4 Jan", QDate(2025, 1, 4), "2000年12月30日", "0", "5", Pending, true, Overdue},
        {"30 Dec, overdue 5, 5 Jan", QDate(2025, 1, 5), "2000年12月30日", "0", "5", Pending, true, None},
        {"30 Dec, overdue 5, 31 Dec", QDate(2024, 12, 31), "2000年12月30日", "0", "5", Pending, true, Overdue},
        // Due both ways: the nearer occurrence decides.
        {"2 Jan both ways, 30 Dec", QDate(2024, 12, 30), "2000年1月2日", "7", "400", Pending, true, Advance},
        {"2 Jan both ways, 5 Jan", QDate(2025, 1, 5), "2000年1月2日", "400", "7", Pending, true, Overdue},

        // 29 February falls on 28 February in a year without it.
        {"29 Feb in a leap year", QDate(2024, 2, 29), "2000年2月29日", "0", "0", Pending, true, Today},
        {"29 Feb, 28 Feb of a leap year", QDate(2024, 2, 28), "2000年2月29日", "0", "0", Pending, true, None},
        {"29 Feb, 28 Feb of a leap year, advance 1", QDate(2024, 2, 28), "2000年2月29日", "1", "0", Pending, true,
         Advance},
        {"29 Feb in a common year", QDate(2023, 2, 28), "2000年2月29日", "0", "0", Pending, true, Today},
        {"29 Feb, 1 Mar of a common year", QDate(2023, 3, 1), "2000年2月29日", "0", "1", Pending, true, Overdue},
        {"29 Feb, 27 Feb of a common year", QDate(2023, 2, 27), "2000年2月29日", "1", "0", Pending, true, Advance},
        {"29 Feb, not an anniversary", QDate(2024, 2, 29), "2024年2月29日", "0", "0", Pending, false, Today},
    };
    // For anniversaries the stored year does not matter, even one in the future. When both windows
    // reach, the nearer occurrence wins: on 30 December 2024 the next 2 January is 3 days ahead
    // and the last one 363 days back, so the result is Advance despite 400 overdue days. On 1
    // March 2023 the birthday of 29 February fell on the 28th, one day ago, so overdue 1 still
    // reaches it.
    for (const Case &c : cases)
        EXPECT_EQ(due::kindOf(entryOf(c), c.today), c.kind) << c.note;
}

TEST(DueRule, KindTextsAndLists)
{
    EXPECT_EQ(due::kindText(Today), "今日事务");
    EXPECT_EQ(due::kindText(Advance), "提前提醒");
    EXPECT_EQ(due::kindText(Overdue), "延误");
    EXPECT_EQ(due::kindText(None), "");

    const QDate today(2024, 5, 20);
    // Neither entry counts: the first is dated today but done, the second is pending but 31 days
    // ahead with advance 0.
    EventEntry done{"甲", {}, {}, "2024年5月20日", "0", "0", EventStatus::Done, "假"};
    EventEntry later{"乙", {}, {}, "2024年6月20日", "0", "0", Pending, "假"};
    EXPECT_FALSE(due::anyDue({done, later}, today));
    // A copy of the pending entry moved to today. One due entry is enough, even in last place.
    EventEntry now = later;
    now.setDate = "2024年5月20日";
    EXPECT_TRUE(due::anyDue({done, later, now}, today));
    EXPECT_FALSE(due::anyDue({}, today));
}

} // namespace
