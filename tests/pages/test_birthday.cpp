#include "pages/BirthdayBlock.h"

#include "common/DateText.h"

#include <gtest/gtest.h>

#include <vector>

using yw::BirthdayBlock;
using yw::BirthdayView;

namespace
{

const QDate Today(2026, 6, 15);

std::string iso(const QDate &date)
{
    return date.toString(Qt::ISODate).toStdString();
}

TEST(BirthdayAge, CountsCalendarYearsOnly)
{
    struct Case {
        QDate birthday;
        QDate today;
        int age;
    };
    const std::vector<Case> cases = {
        {QDate(1980, 12, 31), QDate(2026, 1, 1), 46}, // one year older on 1 January
        {QDate(1980, 12, 31), QDate(2026, 6, 15), 46}, {QDate(1980, 12, 31), QDate(2026, 12, 31), 46},
        {QDate(1980, 1, 1), QDate(2026, 12, 31), 46},  {QDate(2026, 12, 31), QDate(2026, 1, 1), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BirthdayBlock::age(c.birthday, c.today), c.age) << iso(c.birthday) << " on " << iso(c.today);
}

TEST(BirthdayView, WithoutBirthdayTheAgeIsUnknown)
{
    const BirthdayView v = BirthdayBlock::view("", true, Today);
    EXPECT_FALSE(v.hasBirthday);
    EXPECT_FALSE(v.date.isValid());
    EXPECT_EQ(v.ageText, "未知");
    EXPECT_FALSE(v.showsAgeUnit);
    EXPECT_EQ(v.calendarCaption, "");
    EXPECT_EQ(v.dateText, "");
    EXPECT_EQ(v.zodiac, "");
    EXPECT_EQ(v.constellation, "");
}

TEST(BirthdayView, GregorianOrLunarDisplay)
{
    struct Case {
        QString birthday;
        bool showLunar;
        QString age, caption, dateText, zodiac, constellation;
    };
    const std::vector<Case> cases = {
        {"1980年12月31日", false, "46", "公历", "1980年12月31日", "猴", "魔羯座"},
        {"1980年12月31日", true, "46", "农历", "1980年11月25日", "猴", "魔羯座"},
        {"1990年2月4日", false, "36", "公历", "1990年2月4日", "蛇", "水瓶座"},
        {"1990年2月5日", true, "36", "农历", "1990年1月10日", "马", "水瓶座"},
        // Outside the calendar's range: no lunar date and no year branch, the rest as usual.
        {"1900年5月1日", true, "126", "农历", "0年0月0日", "", "金牛座"},
        {"1901年2月18日", false, "125", "公历", "1901年2月18日", "", "水瓶座"},
    };
    for (const Case &c : cases) {
        const BirthdayView v = BirthdayBlock::view(c.birthday, c.showLunar, Today);
        const std::string where = c.birthday.toStdString() + (c.showLunar ? " lunar" : "");
        EXPECT_TRUE(v.hasBirthday) << where;
        EXPECT_EQ(v.date, yw::text::parseDateText(c.birthday)) << where;
        EXPECT_EQ(v.ageText, c.age) << where;
        EXPECT_TRUE(v.showsAgeUnit) << where;
        EXPECT_EQ(v.calendarCaption, c.caption) << where;
        EXPECT_EQ(v.dateText, c.dateText) << where;
        EXPECT_EQ(v.zodiac, c.zodiac) << where;
        EXPECT_EQ(v.constellation, c.constellation) << where;
    }
}

// A stored text that is not a date shows as it is, with an unknown age and nothing derived from it.
TEST(BirthdayView, TextThatIsNoDate)
{
    for (const bool showLunar : {false, true}) {
        const BirthdayView v = BirthdayBlock::view("1980年2月30日", showLunar, Today);
        EXPECT_TRUE(v.hasBirthday);
        EXPECT_FALSE(v.date.isValid());
        EXPECT_EQ(v.ageText, "未知");
        EXPECT_FALSE(v.showsAgeUnit);
        EXPECT_EQ(v.calendarCaption, showLunar ? "农历" : "公历");
        EXPECT_EQ(v.dateText, showLunar ? "0年0月0日" : "1980年2月30日");
        EXPECT_EQ(v.zodiac, "");
        EXPECT_EQ(v.constellation, "");
    }
}

TEST(BirthdayZodiac, ChangesTheDayAfterTheBeginningOfSpring)
{
    struct Case {
        QDate date;
        const char *animal;
    };
    const std::vector<Case> cases = {
        {QDate(1990, 1, 28), "蛇"}, // past the lunar new year, before 立春
        {QDate(1990, 2, 4), "蛇"},  // 立春 at 10:14
        {QDate(1990, 2, 5), "马"},
        {QDate(2021, 2, 3), "鼠"}, // 立春 on 3 February, 22:59
        {QDate(2021, 2, 4), "牛"},
        {QDate(1980, 2, 5), "羊"}, // 立春 on 5 February, 00:09: the day still belongs to 1979
        {QDate(1980, 2, 6), "猴"},
        {QDate(1947, 2, 4), "狗"}, // 立春 at 23:50
        {QDate(1947, 2, 5), "猪"},
        {QDate(2024, 2, 4), "兔"},
        {QDate(2024, 2, 5), "龙"}, // before the lunar new year of 10 February
        {QDate(1902, 2, 5), "牛"}, // 立春 on 5 February, 01:38
        {QDate(1902, 2, 6), "虎"},
        {QDate(2048, 2, 4), "兔"},
        {QDate(2048, 2, 5), "龙"},
        {QDate(1901, 2, 19), "牛"},
        {QDate(1901, 2, 18), ""}, // outside the calendar's range
        {QDate(2049, 1, 1), ""},
        {QDate(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BirthdayBlock::zodiacAnimal(c.date), QString::fromUtf8(c.animal)) << iso(c.date);
}

TEST(BirthdayZodiac, TwelveAnimalsInBranchOrder)
{
    const QString animals = "鼠牛虎兔龙蛇马羊猴鸡狗猪";
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(BirthdayBlock::zodiacAnimal(QDate(1984 + i, 6, 1)), animals.mid(i, 1)) << 1984 + i;
}

TEST(BirthdayConstellation, Boundaries)
{
    struct Case {
        int month, day;
        const char *sign;
    };
    const std::vector<Case> cases = {
        {1, 1, "魔羯座"},   {1, 19, "魔羯座"},  {1, 20, "水瓶座"},  {2, 18, "水瓶座"},  {2, 19, "双鱼座"},
        {2, 29, "双鱼座"},  {3, 20, "双鱼座"},  {3, 21, "牡羊座"},  {4, 20, "牡羊座"},  {4, 21, "金牛座"},
        {5, 20, "金牛座"},  {5, 21, "双子座"},  {6, 21, "双子座"},  {6, 22, "巨蟹座"},  {7, 22, "巨蟹座"},
        {7, 23, "狮子座"},  {8, 22, "狮子座"},  {8, 23, "处女座"},  {9, 22, "处女座"},  {9, 23, "天秤座"},
        {10, 22, "天秤座"}, {10, 23, "天蝎座"}, {11, 21, "天蝎座"}, {11, 22, "射手座"}, {12, 21, "射手座"},
        {12, 22, "魔羯座"}, {12, 31, "魔羯座"},
    };
    for (const Case &c : cases) {
        const QDate date(2024, c.month, c.day);
        EXPECT_EQ(BirthdayBlock::constellation(date), QString::fromUtf8(c.sign)) << iso(date);
    }
    EXPECT_EQ(BirthdayBlock::constellation(QDate()), "");
}

TEST(BirthdayLunarText, DecimalWithLeapMonthsLikeOrdinaryOnes)
{
    struct Case {
        QDate date;
        const char *text;
    };
    const std::vector<Case> cases = {
        {QDate(2024, 9, 17), "2024年8月15日"},   {QDate(2020, 5, 22), "2020年4月30日"},
        {QDate(2020, 5, 23), "2020年4月1日"}, // 闰四月
        {QDate(2027, 2, 5), "2026年12月29日"},   {QDate(1901, 2, 19), "1901年1月1日"},
        {QDate(2048, 12, 31), "2048年11月27日"}, {QDate(1901, 2, 18), "0年0月0日"},
        {QDate(2049, 1, 1), "0年0月0日"},        {QDate(), "0年0月0日"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BirthdayBlock::lunarText(c.date), QString::fromUtf8(c.text)) << iso(c.date);
}

TEST(BirthdayLunarText, ChineseFormAsACalendarWritesIt)
{
    struct Case {
        QDate date;
        const char *text;
    };
    const std::vector<Case> cases = {
        {QDate(2024, 9, 17), "八月十五"},
        {QDate(2024, 9, 12), "八月初十"},
        {QDate(2024, 9, 13), "八月十一"},
        {QDate(2024, 9, 22), "八月二十"},
        {QDate(2020, 5, 22), "四月三十"},
        {QDate(2020, 5, 23), "闰四月初一"},
        {QDate(2027, 2, 5), "腊月廿九"},
        {QDate(1901, 2, 19), "正月初一"},
        {QDate(2048, 12, 31), "冬月廿七"},
        {QDate(1901, 2, 18), ""},
        {QDate(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BirthdayBlock::lunarChineseText(c.date), QString::fromUtf8(c.text)) << iso(c.date);
}

TEST(BirthdayAgeBox, SpinnerStepsWithinZeroTo999)
{
    struct Case {
        QString text;
        int step;
        QString result;
    };
    const std::vector<Case> cases = {
        {"30", 1, "31"},  {"30", -1, "29"}, {"998", 1, "999"},  {"999", 1, "999"}, {"1", -1, "0"},      {"0", -1, "0"},
        {"未知", 1, "1"}, {"", -1, "0"},    {"12abc", 1, "13"}, {"-5", 1, "0"},    {"5000", -1, "999"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BirthdayBlock::steppedAgeText(c.text, c.step), c.result) << c.text.toStdString() << " " << c.step;
}

TEST(BirthdayAgeBox, TypedAgeMovesTheBirthdayYear)
{
    struct Case {
        QDate base;
        QString age;
        QDate birthday;
    };
    const std::vector<Case> cases = {
        {QDate(1980, 12, 31), "30", QDate(1996, 12, 31)},
        {QDate(1980, 12, 31), "46", QDate(1980, 12, 31)},
        {QDate(1980, 12, 31), "0", QDate(2026, 12, 31)},
        {QDate(1980, 12, 31), "", QDate(2026, 12, 31)},     // cleared box: as 0
        {QDate(1980, 12, 31), "abc", QDate(2026, 12, 31)},  // not a number: as 0
        {QDate(1980, 12, 31), "30.7", QDate(1995, 12, 31)}, // 46 - 30.7 = 15.3 years, truncated to 15
        {QDate(1980, 12, 31), "999", QDate(1027, 12, 31)},
        {QDate(1980, 12, 31), "5000", QDate(1027, 12, 31)}, // beyond the spinner's range: as 999
        {QDate(1980, 12, 31), "-3", QDate(2026, 12, 31)},   // below it: as 0
        {QDate(2000, 2, 29), "25", QDate(2001, 2, 28)},     // no 29 February in 2001
        {QDate(2000, 2, 29), "2", QDate(2024, 2, 29)},
        {QDate(), "30", QDate(1996, 6, 15)}, // no birthday yet: today's month and day
    };
    for (const Case &c : cases)
        EXPECT_EQ(BirthdayBlock::birthdayForAge(c.base, c.age, Today), c.birthday)
            << iso(c.base) << " " << c.age.toStdString();
}

TEST(BirthdayAgeBox, UnitFollowsOnlyAnAge)
{
    EXPECT_FALSE(BirthdayBlock::showsAgeUnit(""));
    EXPECT_FALSE(BirthdayBlock::showsAgeUnit("未知"));
    EXPECT_TRUE(BirthdayBlock::showsAgeUnit("0"));
    EXPECT_TRUE(BirthdayBlock::showsAgeUnit("46"));
}

} // namespace
