/*
 * Checks the rule that decides whether a solar or lunar birthday is due on a given day, and the
 * texts made from the result. One table runs birthday::dueOn and compares date, due state, age and
 * lunar flag. A second takes the date from birthday::lunarOccurrence, converts it back through
 * ChineseCalendar and feeds it to dueOn, so the two functions must agree. The last test turns
 * dueOn's results into texts and reads the advance days from text.
 */
#include "events/BirthdayRule.h"

#include <gtest/gtest.h>

using namespace yw;

namespace
{

struct Case {
    const char *note;
    QDate birth;
    bool lunar;
    QDate today;
    int advance;
    QDate expected; // invalid: nothing due
    // Compared only when something is due; the 0 in the other rows is a filler.
    int age;
};

TEST(BirthdayRule, DueOnTheDayOrWithinTheAdvanceDays)
{
    const QDate midAutumn1987(1987, 10, 7); // 农历1987年八月十五
    const QDate leapFourth2001(2001, 6, 1); // 农历2001年闰四月初十
    const QDate lastDay2023(2024, 2, 9);    // 农历2023年腊月三十 (除夕)
    // The advance includes its last day: 18 September is 3 days after the 15th, so advance 3
    // reaches it and 2 does not. Values are held to 0 to 30, so 99 reaches 15 October but not the
    // 16th. The age is the one reached on the due date: born 2 January 1990 and seen on 30
    // December 2026, it is 2027 - 1990 = 37.
    const Case cases[] = {
        {"solar today", {1987, 9, 15}, false, {2027, 9, 15}, 3, {2027, 9, 15}, 40},
        {"solar in 3 days, advance 3", {1987, 9, 18}, false, {2027, 9, 15}, 3, {2027, 9, 18}, 40},
        {"solar in 3 days, advance 2", {1987, 9, 18}, false, {2027, 9, 15}, 2, {}, 0},
        {"solar yesterday", {1987, 9, 14}, false, {2027, 9, 15}, 30, {}, 0},
        {"29 February in a common year", {2000, 2, 29}, false, {2027, 2, 28}, 0, {2027, 2, 28}, 27},
        {"29 February: 28th of a leap year", {2000, 2, 29}, false, {2028, 2, 28}, 0, {}, 0},
        {"29 February in a leap year", {2000, 2, 29}, false, {2028, 2, 29}, 0, {2028, 2, 29}, 28},
        {"29 February ahead in a leap year", {2000, 2, 29}, false, {2028, 2, 27}, 3, {2028, 2, 29}, 28},
        {"2 January on 30 December", {1990, 1, 2}, false, {2026, 12, 30}, 3, {2027, 1, 2}, 37},
        {"2 January on 30 December, advance 2", {1990, 1, 2}, false, {2026, 12, 30}, 2, {}, 0},
        {"born today", {2027, 9, 15}, false, {2027, 9, 15}, 3, {}, 0},
        {"born in the coming days", {2027, 9, 17}, false, {2027, 9, 15}, 3, {}, 0},
        {"advance kept at 30", {1987, 10, 15}, false, {2027, 9, 15}, 99, {2027, 10, 15}, 40},
        {"advance kept at 30: day 31", {1987, 10, 16}, false, {2027, 9, 15}, 99, {}, 0},
        {"negative advance is 0", {1987, 9, 15}, false, {2027, 9, 15}, -5, {2027, 9, 15}, 40},
        {"lunar 2025", midAutumn1987, true, {2025, 10, 6}, 0, {2025, 10, 6}, 38},
        {"lunar 2026", midAutumn1987, true, {2026, 9, 25}, 0, {2026, 9, 25}, 39},
        {"lunar 2027", midAutumn1987, true, {2027, 9, 15}, 0, {2027, 9, 15}, 40},
        {"lunar ahead", midAutumn1987, true, {2027, 9, 12}, 3, {2027, 9, 15}, 40},
        {"lunar not on the solar day", midAutumn1987, true, {2027, 10, 7}, 0, {}, 0},
        {"leap month in a year with it", leapFourth2001, true, {2020, 6, 1}, 0, {2020, 6, 1}, 19},
        {"leap month: ordinary month of that year", leapFourth2001, true, {2020, 5, 2}, 0, {}, 0},
        {"leap month in a year without it", leapFourth2001, true, {2021, 5, 21}, 0, {2021, 5, 21}, 20},
        {"30th in a month of 29 days", lastDay2023, true, {2028, 1, 25}, 0, {2028, 1, 25}, 4},
        {"30th in a month of 30 days", lastDay2023, true, {2030, 2, 2}, 0, {2030, 2, 2}, 6},
        {"lunar birth before the calendar", {1900, 5, 1}, true, {2027, 5, 1}, 30, {}, 0},
        {"lunar birthday after the calendar", midAutumn1987, true, {2049, 9, 1}, 30, {}, 0},
        {"no date", {}, false, {2027, 9, 15}, 3, {}, 0},
    };
    for (const Case &c : cases) {
        const BirthdayDue due = birthday::dueOn(c.birth, c.lunar, c.today, c.advance);
        EXPECT_EQ(due.date, c.expected) << c.note;
        EXPECT_EQ(due.isDue(), c.expected.isValid()) << c.note;
        if (due.isDue()) {
            EXPECT_EQ(due.age, c.age) << c.note;
            EXPECT_EQ(due.lunar, c.lunar) << c.note;
        }
    }
}

// The lunar birthday against the calendar's own conversion: three years in which the solar day moves, a leap
// month kept where the year has it, a 30th day falling on the 29th.
TEST(BirthdayRule, LunarBirthdaysFollowTheCalendar)
{
    const struct {
        QDate birth;
        // A lunar year, not a solar one: the 30th of month 12 asked for in 2027 falls on 25
        // January 2028, as the table above shows.
        int year;
        LunarDate expected;
    } cases[] = {
        {{1987, 10, 7}, 2025, {2025, 8, 15, false}}, {{1987, 10, 7}, 2026, {2026, 8, 15, false}},
        {{1987, 10, 7}, 2027, {2027, 8, 15, false}}, {{2001, 6, 1}, 2020, {2020, 4, 10, true}},
        {{2001, 6, 1}, 2021, {2021, 4, 10, false}},  {{2024, 2, 9}, 2027, {2027, 12, 29, false}},
        {{2024, 2, 9}, 2029, {2029, 12, 30, false}},
    };
    // The births are pinned first, so a wrong conversion shows here and is not taken for a fault
    // of the birthday rule.
    EXPECT_EQ(ChineseCalendar::lunarDate({1987, 10, 7}), (LunarDate{1987, 8, 15, false}));
    EXPECT_EQ(ChineseCalendar::lunarDate({2001, 6, 1}), (LunarDate{2001, 4, 10, true}));
    EXPECT_EQ(ChineseCalendar::lunarDate({2024, 2, 9}), (LunarDate{2023, 12, 30, false}));
    // Filled in table order. The comparisons after the loop use entries 0 to 2, so the three rows
    // for 7 October 1987 must stay first.
    QList<QDate> days;
    for (const auto &c : cases) {
        const QDate date = birthday::lunarOccurrence(ChineseCalendar::lunarDate(c.birth), c.year);
        EXPECT_EQ(ChineseCalendar::lunarDate(date), c.expected) << c.year;
        // With advance 0 no other day would do: dueOn must find exactly the date that
        // lunarOccurrence gave.
        EXPECT_TRUE(birthday::dueOn(c.birth, true, date, 0).isDue()) << c.year;
        days.append(date);
    }
    // The solar day moves from year to year.
    EXPECT_NE(days[0].dayOfYear(), days[1].dayOfYear());
    EXPECT_NE(days[1].dayOfYear(), days[2].dayOfYear());
}

TEST(BirthdayRule, Texts)
{
    const struct {
        LunarDate day;
        const char *text;
    } lunarDays[] = {
        {{2027, 1, 1, false}, "正月初一"},   {{2027, 4, 10, true}, "闰四月初十"}, {{2027, 3, 11, false}, "三月十一"},
        {{2027, 8, 15, false}, "八月十五"},  {{2027, 11, 20, false}, "冬月二十"}, {{2027, 12, 21, false}, "腊月廿一"},
        {{2027, 12, 30, false}, "腊月三十"}, {{2027, 13, 1, false}, ""},
    };
    for (const auto &c : lunarDays)
        EXPECT_EQ(birthday::lunarDayText(c.day), QString::fromUtf8(c.text)) << c.text;

    // The lunar texts name the day of birth, not the day it was moved to: 闰四月初十 stays although
    // 2021 has no such leap month, and 腊月三十 stays although that month ends on the 29th.
    const struct {
        QDate birth;
        bool lunar;
        QDate today;
        const char *details;
        const char *kind;
    } details[] = {
        {{1987, 10, 7}, true, {2027, 9, 15}, "【生日】：农历八月十五（公历2027年9月15日），满40岁", "农历生日"},
        {{2001, 6, 1}, true, {2021, 5, 21}, "【生日】：农历闰四月初十（公历2021年5月21日），满20岁", "农历生日"},
        {{2024, 2, 9}, true, {2028, 1, 25}, "【生日】：农历腊月三十（公历2028年1月25日），满4岁", "农历生日"},
        {{2000, 2, 29}, false, {2027, 2, 28}, "【生日】：公历2月29日（2027年2月28日），满27岁", "生日"},
    };
    for (const auto &c : details) {
        const BirthdayDue due = birthday::dueOn(c.birth, c.lunar, c.today, 0);
        EXPECT_EQ(birthday::detailsText(due), QString::fromUtf8(c.details));
        EXPECT_EQ(birthday::kindText(due), QString::fromUtf8(c.kind));
    }

    // Empty or unreadable text gives the default of 3; spaces around a number are ignored, and
    // numbers are held to 0 to 30, so -2 becomes 0 and 45 becomes 30.
    const struct {
        const char *text;
        int days;
    } advances[] = {{"", 3}, {"abc", 3}, {"5", 5}, {" 7 ", 7}, {"-2", 0}, {"45", 30}, {"0", 0}};
    for (const auto &c : advances)
        EXPECT_EQ(birthday::advanceFromText(QString::fromUtf8(c.text)), c.days) << c.text;
}

} // namespace
