#pragma once

#include "platform/ChineseCalendar.h"

#include <QDate>
#include <QString>

namespace yw
{

// A birthday that reminds: the day it falls on, the calendar it is kept in and the age the person turns.
struct BirthdayDue {
    QDate date;         // the Gregorian day of the birthday; invalid when nothing is due
    bool lunar = false; // kept in the lunar calendar ("显示农历")
    int month = 0;      // the month and day of birth in that calendar
    int day = 0;
    bool leapMonth = false; // a lunar birth in a leap month
    int age = 0;            // the age the person turns on that day

    bool isDue() const { return date.isValid(); }
    bool operator==(const BirthdayDue &other) const = default;
};

namespace birthday
{

inline constexpr int MaxAdvance = 30;
inline constexpr int DefaultAdvance = 3;

// The days ahead as the settings file keeps them ("SRTQ"): a whole number within 0..MaxAdvance; DefaultAdvance
// for a text that is not a number.
int advanceFromText(const QString &text);

// The Gregorian day of a lunar birthday in a lunar year: the month and day of birth, a birth in a leap month kept
// in the ordinary month of that number unless the year has the same leap month, a 30th day in a month of 29 days
// falling on the 29th. Invalid when the year is outside the calendar.
QDate lunarOccurrence(const LunarDate &birth, int lunarYear);

// The birthday due today or within `advance` days (kept within 0..MaxAdvance) for a person born on `birth`, kept
// in the lunar calendar when `lunar` is true, else on the same month and day (29 February falling on 28 February
// in a common year). The coming occurrences of this year and the next are both looked at, so that a birthday early
// next year reminds late in December. An occurrence on or before the birth itself never reminds, nor does a lunar
// birthday outside the calendar's years.
BirthdayDue dueOn(const QDate &birth, bool lunar, const QDate &today, int advance);

// "生日" or "农历生日".
QString kindText(const BirthdayDue &due);
// A lunar month and day in words: "八月十五", "闰四月初一", "腊月三十".
QString lunarDayText(const LunarDate &lunar);
// The details the reminder window shows:
// "【生日】：农历八月十五（公历2027年9月15日），满40岁" or "【生日】：公历2月29日（2027年2月28日），满40岁".
QString detailsText(const BirthdayDue &due);

} // namespace birthday

} // namespace yw
