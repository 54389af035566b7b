#include "platform/ChineseCalendar.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <vector>

using yw::ChineseCalendar;
using yw::LunarDate;

namespace
{

struct SpringMoment {
    int year, month, day, hour, minute, second; // Beijing time
};

// 立春 of every year of the calendar's range: the moment the sun's apparent ecliptic longitude reaches 315°,
// computed with PyEphem (VSOP87 sun, apparent geocentric position of date) by make_calendar_tables.py "spring".
// clang-format off
const std::vector<SpringMoment> PyEphemSpring = {
    {1901, 2, 4, 19, 39, 51},
    {1902, 2, 5, 1, 38, 7},
    {1903, 2, 5, 7, 31, 13},
    {1904, 2, 5, 13, 24, 5},
    {1905, 2, 4, 19, 15, 48},
    {1906, 2, 5, 1, 3, 51},
    {1907, 2, 5, 6, 58, 47},
    {1908, 2, 5, 12, 47, 12},
    {1909, 2, 4, 18, 32, 30},
    {1910, 2, 5, 0, 27, 21},
    {1911, 2, 5, 6, 10, 16},
    {1912, 2, 5, 11, 53, 29},
    {1913, 2, 4, 17, 42, 36},
    {1914, 2, 4, 23, 29, 14},
    {1915, 2, 5, 5, 25, 23},
    {1916, 2, 5, 11, 13, 57},
    {1917, 2, 4, 16, 57, 31},
    {1918, 2, 4, 22, 53, 4},
    {1919, 2, 5, 4, 39, 21},
    {1920, 2, 5, 10, 26, 23},
    {1921, 2, 4, 16, 20, 8},
    {1922, 2, 4, 22, 6, 21},
    {1923, 2, 5, 4, 0, 13},
    {1924, 2, 5, 9, 49, 30},
    {1925, 2, 4, 15, 36, 42},
    {1926, 2, 4, 21, 38, 14},
    {1927, 2, 5, 3, 29, 59},
    {1928, 2, 5, 9, 16, 18},
    {1929, 2, 4, 15, 8, 39},
    {1930, 2, 4, 20, 51, 3},
    {1931, 2, 5, 2, 40, 35},
    {1932, 2, 5, 8, 29, 17},
    {1933, 2, 4, 14, 9, 12},
    {1934, 2, 4, 20, 3, 34},
    {1935, 2, 5, 1, 48, 37},
    {1936, 2, 5, 7, 29, 12},
    {1937, 2, 4, 13, 25, 29},
    {1938, 2, 4, 19, 14, 53},
    {1939, 2, 5, 1, 10, 24},
    {1940, 2, 5, 7, 7, 27},
    {1941, 2, 4, 12, 49, 41},
    {1942, 2, 4, 18, 48, 29},
    {1943, 2, 5, 0, 40, 1},
    {1944, 2, 5, 6, 22, 51},
    {1945, 2, 4, 12, 19, 19},
    {1946, 2, 4, 18, 3, 49},
    {1947, 2, 4, 23, 50, 17},
    {1948, 2, 5, 5, 41, 55},
    {1949, 2, 4, 11, 22, 45},
    {1950, 2, 4, 17, 20, 41},
    {1951, 2, 4, 23, 13, 22},
    {1952, 2, 5, 4, 52, 48},
    {1953, 2, 4, 10, 45, 48},
    {1954, 2, 4, 16, 30, 37},
    {1955, 2, 4, 22, 17, 33},
    {1956, 2, 5, 4, 11, 50},
    {1957, 2, 4, 9, 54, 33},
    {1958, 2, 4, 15, 49, 8},
    {1959, 2, 4, 21, 42, 6},
    {1960, 2, 5, 3, 23, 3},
    {1961, 2, 4, 9, 22, 20},
    {1962, 2, 4, 15, 17, 14},
    {1963, 2, 4, 21, 7, 40},
    {1964, 2, 5, 3, 4, 50},
    {1965, 2, 4, 8, 46, 1},
    {1966, 2, 4, 14, 37, 45},
    {1967, 2, 4, 20, 30, 44},
    {1968, 2, 5, 2, 7, 17},
    {1969, 2, 4, 7, 58, 47},
    {1970, 2, 4, 13, 45, 38},
    {1971, 2, 4, 19, 25, 20},
    {1972, 2, 5, 1, 20, 6},
    {1973, 2, 4, 7, 4, 5},
    {1974, 2, 4, 12, 59, 59},
    {1975, 2, 4, 18, 59, 5},
    {1976, 2, 5, 0, 39, 22},
    {1977, 2, 4, 6, 33, 18},
    {1978, 2, 4, 12, 26, 51},
    {1979, 2, 4, 18, 12, 12},
    {1980, 2, 5, 0, 9, 20},
    {1981, 2, 4, 5, 55, 17},
    {1982, 2, 4, 11, 45, 22},
    {1983, 2, 4, 17, 39, 37},
    {1984, 2, 4, 23, 18, 38},
    {1985, 2, 4, 5, 11, 41},
    {1986, 2, 4, 11, 7, 37},
    {1987, 2, 4, 16, 51, 35},
    {1988, 2, 4, 22, 42, 43},
    {1989, 2, 4, 4, 27, 4},
    {1990, 2, 4, 10, 13, 55},
    {1991, 2, 4, 16, 8, 19},
    {1992, 2, 4, 21, 48, 9},
    {1993, 2, 4, 3, 37, 3},
    {1994, 2, 4, 9, 30, 49},
    {1995, 2, 4, 15, 12, 44},
    {1996, 2, 4, 21, 7, 45},
    {1997, 2, 4, 3, 1, 49},
    {1998, 2, 4, 8, 56, 45},
    {1999, 2, 4, 14, 56, 55},
    {2000, 2, 4, 20, 40, 13},
    {2001, 2, 4, 2, 28, 41},
    {2002, 2, 4, 8, 23, 57},
    {2003, 2, 4, 14, 5, 14},
    {2004, 2, 4, 19, 56, 4},
    {2005, 2, 4, 1, 42, 56},
    {2006, 2, 4, 7, 27, 6},
    {2007, 2, 4, 13, 18, 3},
    {2008, 2, 4, 19, 0, 14},
    {2009, 2, 4, 0, 49, 38},
    {2010, 2, 4, 6, 47, 43},
    {2011, 2, 4, 12, 32, 48},
    {2012, 2, 4, 18, 22, 14},
    {2013, 2, 4, 0, 13, 18},
    {2014, 2, 4, 6, 3, 7},
    {2015, 2, 4, 11, 58, 20},
    {2016, 2, 4, 17, 45, 54},
    {2017, 2, 3, 23, 33, 55},
    {2018, 2, 4, 5, 28, 22},
    {2019, 2, 4, 11, 14, 11},
    {2020, 2, 4, 17, 3, 10},
    {2021, 2, 3, 22, 58, 38},
    {2022, 2, 4, 4, 50, 36},
    {2023, 2, 4, 10, 42, 23},
    {2024, 2, 4, 16, 26, 56},
    {2025, 2, 3, 22, 10, 14},
    {2026, 2, 4, 4, 1, 54},
    {2027, 2, 4, 9, 46, 2},
    {2028, 2, 4, 15, 30, 56},
    {2029, 2, 3, 21, 20, 29},
    {2030, 2, 4, 3, 8, 9},
    {2031, 2, 4, 8, 58, 0},
    {2032, 2, 4, 14, 48, 37},
    {2033, 2, 3, 20, 41, 13},
    {2034, 2, 4, 2, 40, 47},
    {2035, 2, 4, 8, 31, 10},
    {2036, 2, 4, 14, 19, 29},
    {2037, 2, 3, 20, 11, 12},
    {2038, 2, 4, 2, 3, 19},
    {2039, 2, 4, 7, 52, 26},
    {2040, 2, 4, 13, 39, 24},
    {2041, 2, 3, 19, 24, 38},
    {2042, 2, 4, 1, 12, 20},
    {2043, 2, 4, 6, 58, 14},
    {2044, 2, 4, 12, 43, 42},
    {2045, 2, 3, 18, 35, 44},
    {2046, 2, 4, 0, 30, 29},
    {2047, 2, 4, 6, 17, 25},
    {2048, 2, 4, 12, 3, 59},
};
// clang-format on

QDateTime beijing(const SpringMoment &m)
{
    return QDateTime(QDate(m.year, m.month, m.day), QTime(m.hour, m.minute, m.second), QTimeZone(8 * 3600));
}

TEST(ChineseCalendar, BeginningOfSpringWithinAMinuteOfPyEphem)
{
    ASSERT_EQ(PyEphemSpring.size(), 148u);
    for (const SpringMoment &m : PyEphemSpring) {
        const QDateTime computed = ChineseCalendar::beginningOfSpring(m.year);
        ASSERT_TRUE(computed.isValid()) << m.year;
        EXPECT_LE(std::abs(computed.secsTo(beijing(m))), 60)
            << m.year << ": " << computed.toString(Qt::ISODate).toStdString();
    }
}

TEST(ChineseCalendar, BeginningOfSpringOutsideItsYearsIsInvalid)
{
    EXPECT_TRUE(ChineseCalendar::beginningOfSpring(1900).isValid());
    EXPECT_TRUE(ChineseCalendar::beginningOfSpring(2050).isValid());
    EXPECT_FALSE(ChineseCalendar::beginningOfSpring(1899).isValid());
    EXPECT_FALSE(ChineseCalendar::beginningOfSpring(2051).isValid());
}

// The day on which 立春 falls (3, 4 or 5 February, in 1947 at 23:50 and in 1980 at 00:09) still belongs to the
// previous year; the next day starts the new one.
TEST(ChineseCalendar, YearChangesOnTheDayAfterTheBeginningOfSpring)
{
    for (const SpringMoment &m : PyEphemSpring) {
        const QDate springDay(m.year, m.month, m.day);
        if (!ChineseCalendar::covers(springDay))
            continue; // 1901: before the lunar new year that opens the range
        EXPECT_EQ(ChineseCalendar::springYear(springDay), m.year - 1) << m.year;
        EXPECT_EQ(ChineseCalendar::springYear(springDay.addDays(1)), m.year) << m.year;
    }
}

TEST(ChineseCalendar, YearBranchFollowsTheBeginningOfSpring)
{
    struct Case {
        QDate date;
        int branch; // 1 = 子 .. 12 = 亥
    };
    const std::vector<Case> cases = {
        {QDate(1990, 1, 28), 6}, // after the lunar new year (27 January) but before 立春: still 己巳
        {QDate(1990, 2, 4), 6},  // 立春 at 10:14
        {QDate(1990, 2, 5), 7},  // 庚午
        {QDate(2024, 2, 5), 5},  // 甲辰, before the lunar new year of 10 February
        {QDate(2021, 2, 3), 1},  // 立春 at 22:59 on 3 February
        {QDate(2021, 2, 4), 2},   {QDate(1984, 12, 31), 1}, // 甲子
        {QDate(1901, 2, 19), 2},                            // 辛丑, first day of the range
        {QDate(2048, 12, 31), 5},                           // 戊辰, last day of the range
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChineseCalendar::yearBranch(c.date), c.branch) << c.date.toString(Qt::ISODate).toStdString();
}

TEST(ChineseCalendar, NoAnswerOutsideTheRange)
{
    for (const QDate &date : {QDate(1901, 2, 18), QDate(2049, 1, 1), QDate(1800, 6, 1), QDate()}) {
        EXPECT_FALSE(ChineseCalendar::covers(date));
        EXPECT_EQ(ChineseCalendar::lunarDate(date), LunarDate()) << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(ChineseCalendar::springYear(date), 0);
        EXPECT_EQ(ChineseCalendar::yearBranch(date), 0);
    }
    EXPECT_TRUE(ChineseCalendar::covers(QDate(1901, 2, 19)));
    EXPECT_TRUE(ChineseCalendar::covers(QDate(2048, 12, 31)));
}

TEST(ChineseCalendar, KnownLunarDates)
{
    struct Case {
        QDate date;
        LunarDate lunar;
    };
    const std::vector<Case> cases = {
        // Lunar new years and the last day of the year before.
        {QDate(1901, 2, 19), {1901, 1, 1, false}},
        {QDate(1949, 1, 29), {1949, 1, 1, false}},
        {QDate(1949, 1, 28), {1948, 12, 30, false}},
        {QDate(1980, 2, 16), {1980, 1, 1, false}},
        {QDate(1984, 2, 2), {1984, 1, 1, false}},
        {QDate(1990, 1, 27), {1990, 1, 1, false}},
        {QDate(2000, 2, 5), {2000, 1, 1, false}},
        {QDate(2008, 2, 7), {2008, 1, 1, false}},
        {QDate(2024, 2, 10), {2024, 1, 1, false}},
        {QDate(2048, 2, 14), {2048, 1, 1, false}},
        {QDate(2048, 2, 13), {2047, 12, 30, false}},
        // Leap months.
        {QDate(2020, 5, 22), {2020, 4, 30, false}},
        {QDate(2020, 5, 23), {2020, 4, 1, true}},
        {QDate(2020, 6, 21), {2020, 5, 1, false}},
        {QDate(2023, 3, 22), {2023, 2, 1, true}},
        {QDate(2025, 7, 25), {2025, 6, 1, true}},
        {QDate(2033, 12, 22), {2033, 11, 1, true}},
        {QDate(2034, 1, 20), {2033, 12, 1, false}},
        // Festivals.
        {QDate(2024, 9, 17), {2024, 8, 15, false}},
        {QDate(2048, 12, 31), {2048, 11, 27, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChineseCalendar::lunarDate(c.date), c.lunar) << c.date.toString(Qt::ISODate).toStdString();
}

// Dates that an approximate lunar calendar (ICU 72's Chinese calendar among them) gets wrong: new moons close to
// midnight and the placement of leap months.
TEST(ChineseCalendar, PublishedCalendarWhereApproximationsFail)
{
    struct Case {
        QDate date;
        LunarDate lunar;
    };
    const std::vector<Case> cases = {
        {QDate(2027, 2, 6), {2027, 1, 1, false}}, // new moon at 23:56 Beijing time
        {QDate(2027, 2, 5), {2026, 12, 29, false}},
        {QDate(2030, 2, 3), {2030, 1, 1, false}}, // new moon at 00:07
        {QDate(2030, 2, 2), {2029, 12, 30, false}},
        {QDate(1987, 7, 26), {1987, 6, 1, true}}, // 闰六月, not 闰七月
        {QDate(1987, 8, 24), {1987, 7, 1, false}},
        {QDate(1917, 3, 23), {1917, 2, 1, true}},
        {QDate(1922, 6, 25), {1922, 5, 1, true}},
        // Published a day ahead of the new moon (3 September, 00:09): the calendar keeps what was published.
        {QDate(1978, 9, 2), {1978, 8, 1, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChineseCalendar::lunarDate(c.date), c.lunar) << c.date.toString(Qt::ISODate).toStdString();
}

// Walks the whole range: every day follows the one before it in the lunar calendar, months have 29 or 30 days,
// a year has one leap month at most, and it directly follows the ordinary month of its number.
TEST(ChineseCalendar, EveryDayFollowsTheDayBefore)
{
    LunarDate previous = ChineseCalendar::lunarDate(ChineseCalendar::firstDate());
    ASSERT_EQ(previous, (LunarDate{1901, 1, 1, false}));
    int leapMonthsThisYear = 0;
    for (QDate date = ChineseCalendar::firstDate().addDays(1); date <= ChineseCalendar::lastDate();
         date = date.addDays(1)) {
        const LunarDate current = ChineseCalendar::lunarDate(date);
        const std::string where = date.toString(Qt::ISODate).toStdString();
        if (current.day != 1) {
            ASSERT_EQ(current, (LunarDate{previous.year, previous.month, previous.day + 1, previous.leapMonth}))
                << where;
            ASSERT_LE(current.day, 30) << where;
            previous = current;
            continue;
        }
        ASSERT_GE(previous.day, 29) << where;
        if (current.leapMonth) {
            ASSERT_EQ(current, (LunarDate{previous.year, previous.month, 1, true})) << where;
            ASSERT_FALSE(previous.leapMonth) << where;
            ASSERT_EQ(++leapMonthsThisYear, 1) << where;
        } else if (previous.month == 12) {
            ASSERT_EQ(current, (LunarDate{previous.year + 1, 1, 1, false})) << where;
            leapMonthsThisYear = 0;
        } else {
            ASSERT_EQ(current, (LunarDate{previous.year, previous.month + 1, 1, false})) << where;
        }
        previous = current;
    }
    EXPECT_EQ(previous.year, 2048);
}

// solarDate() undoes lunarDate() on every covered day, agrees with the month lengths and the leap months, and has
// no answer for a day the lunar year lacks.
TEST(ChineseCalendar, SolarDateIsTheInverseOfLunarDate)
{
    for (QDate date = ChineseCalendar::firstDate(); date <= ChineseCalendar::lastDate(); date = date.addDays(1)) {
        const LunarDate lunar = ChineseCalendar::lunarDate(date);
        ASSERT_EQ(ChineseCalendar::solarDate(lunar), date) << date.toString(Qt::ISODate).toStdString();
        ASSERT_GE(ChineseCalendar::monthLength(lunar.year, lunar.month, lunar.leapMonth), lunar.day);
        if (lunar.leapMonth) {
            ASSERT_EQ(ChineseCalendar::leapMonthOf(lunar.year), lunar.month);
        }
    }
    // 2023 has a leap second month (闰二月 from 2023-03-22), 2024 none; 2027's twelfth month has 29 days.
    EXPECT_EQ(ChineseCalendar::leapMonthOf(2023), 2);
    EXPECT_EQ(ChineseCalendar::leapMonthOf(2024), 0);
    EXPECT_EQ(ChineseCalendar::solarDate({2023, 2, 1, true}), QDate(2023, 3, 22));
    EXPECT_FALSE(ChineseCalendar::solarDate({2024, 2, 1, true}).isValid());
    EXPECT_EQ(ChineseCalendar::monthLength(2024, 2, true), 0);
    EXPECT_FALSE(ChineseCalendar::solarDate({2024, 1, 31, false}).isValid());
    EXPECT_FALSE(ChineseCalendar::solarDate({2024, 13, 1, false}).isValid());
    EXPECT_FALSE(ChineseCalendar::solarDate({1900, 1, 1, false}).isValid());
    EXPECT_FALSE(ChineseCalendar::solarDate({2049, 1, 1, false}).isValid());
    EXPECT_FALSE(ChineseCalendar::solarDate({2048, 12, 1, false}).isValid()); // in 2049, past the covered range
}

} // namespace
