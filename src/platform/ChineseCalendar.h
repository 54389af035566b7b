#pragma once

#include <QDate>
#include <QDateTime>

namespace yw
{

// A day of the Chinese lunar calendar. The year is numbered by the Gregorian year in which that lunar year begins,
// so the lunar new year of 1980-02-16 starts lunar year 1980. All fields are 0 when there is no lunar date.
struct LunarDate {
    int year = 0;
    int month = 0; // 1..12; a leap month carries the number of the month it follows
    int day = 0;   // 1..30
    bool leapMonth = false;

    bool isValid() const { return year != 0; }
    bool operator==(const LunarDate &) const = default;
};

// The Chinese calendar as published for China: lunar dates from a table of the lunar years, and the sexagenary
// year, which begins at the moment of the solar term 立春, when the sun's apparent ecliptic longitude reaches 315°,
// computed here from the sun's position (Beijing time, UTC+8).
//
// Lunar dates and year branches are given for firstDate() to lastDate() only; outside, the answers are "none".
// Thread-safe.
class ChineseCalendar
{
public:
    static QDate firstDate(); // 1901-02-19, the lunar new year of 1901
    static QDate lastDate();  // 2048-12-31
    static bool covers(const QDate &date);

    // The lunar date of a Gregorian day; all zero for an invalid date or one outside the covered range.
    static LunarDate lunarDate(const QDate &date);

    // The leap month of a lunar year (the number of the month it follows), 0 when the year has none or is not in
    // the table.
    static int leapMonthOf(int lunarYear);
    // The days of a month of a lunar year: 29 or 30; 0 when the year has no such month.
    static int monthLength(int lunarYear, int month, bool leapMonth);
    // The Gregorian day of a lunar date; invalid when the lunar year has no such day or the day is outside the
    // covered range. The inverse of lunarDate().
    static QDate solarDate(const LunarDate &lunar);

    // The moment of 立春 in the given Gregorian year, in UTC. Reliable to about a minute for 1900 to 2050; an
    // invalid QDateTime for other years.
    static QDateTime beginningOfSpring(int year);

    // The Gregorian number of the sexagenary year a day belongs to. The day counts as its first moment (00:00
    // Beijing time), so the day on which 立春 falls still belongs to the previous year. 0 outside the covered range.
    static int springYear(const QDate &date);

    // The earthly branch of springYear(date), from 1 (子) to 12 (亥); 0 outside the covered range.
    static int yearBranch(const QDate &date);
};

} // namespace yw
