#include "platform/ChineseCalendar.h"

#include <array>
#include <cmath>
#include <iterator>
#include <numbers>

namespace yw
{

namespace
{

constexpr qint64 MsecsPerDay = 86'400'000;
constexpr qint64 BeijingOffsetMsecs = 8 * 3'600'000;
constexpr qint64 UnixEpochJulianDay = 2'440'588; // 1970-01-01
constexpr int FirstSpringYear = 1900;
constexpr int LastSpringYear = 2050;

constexpr double Pi = std::numbers::pi;
constexpr double DegToRad = Pi / 180.0;
constexpr double ArcsecToDeg = 1.0 / 3600.0;

// UTC milliseconds since 1970 of 00:00 Beijing time on the given day.
qint64 beijingMidnightMsecs(const QDate &date)
{
    return (date.toJulianDay() - UnixEpochJulianDay) * MsecsPerDay - BeijingOffsetMsecs;
}

// ---- Lunar dates ----
//
// The lunar years of the published calendar, from the Hong Kong Observatory's tables: the Gregorian date of the
// new year (month * 100 + day), the leap month (0: none; it follows the ordinary month of that number) and the
// month lengths, bit i set when the i-th month of the year, the leap month counted in its place, has 30 days
// rather than 29. A table rather than ICU's Chinese calendar (72), whose approximate astronomy misplaces new moons near
// midnight (the new year of 2027 on 7 February instead of 6) and the leap month of 1917, 1922 and 1987.
// tests/platform/make_calendar_tables.py writes it and compares it with the sky.

struct LunarYear {
    int year;
    int newYear;
    int leapMonth;
    unsigned longMonths;
};

constexpr LunarYear LunarYears[] = {
    {1901, 219, 0, 0x0752},  {1902, 208, 0, 0x0EA5}, {1903, 129, 5, 0x164A}, {1904, 216, 0, 0x064B},
    {1905, 204, 0, 0x0A9B},  {1906, 125, 4, 0x1556}, {1907, 213, 0, 0x056A}, {1908, 202, 0, 0x0B59},
    {1909, 122, 2, 0x1752},  {1910, 210, 0, 0x0752}, {1911, 130, 6, 0x1B25}, {1912, 218, 0, 0x0B25},
    {1913, 206, 0, 0x0A4B},  {1914, 126, 5, 0x14AB}, {1915, 214, 0, 0x02AD}, {1916, 203, 0, 0x056B},
    {1917, 123, 2, 0x0B69},  {1918, 211, 0, 0x0DA9}, {1919, 201, 7, 0x1D92}, {1920, 220, 0, 0x0E92},
    {1921, 208, 0, 0x0D25},  {1922, 128, 5, 0x1A4D}, {1923, 216, 0, 0x0A56}, {1924, 205, 0, 0x02B6},
    {1925, 124, 4, 0x15B5},  {1926, 213, 0, 0x06D4}, {1927, 202, 0, 0x0EA9}, {1928, 123, 2, 0x1E92},
    {1929, 210, 0, 0x0E92},  {1930, 130, 6, 0x0D26}, {1931, 217, 0, 0x052B}, {1932, 206, 0, 0x0A57},
    {1933, 126, 5, 0x12D6},  {1934, 214, 0, 0x0B5A}, {1935, 204, 0, 0x06D4}, {1936, 124, 3, 0x0EC9},
    {1937, 211, 0, 0x0749},  {1938, 131, 7, 0x1693}, {1939, 219, 0, 0x0A93}, {1940, 208, 0, 0x052B},
    {1941, 127, 6, 0x0A5B},  {1942, 215, 0, 0x0AAD}, {1943, 205, 0, 0x056A}, {1944, 125, 4, 0x1B55},
    {1945, 213, 0, 0x0BA4},  {1946, 202, 0, 0x0B49}, {1947, 122, 2, 0x1A93}, {1948, 210, 0, 0x0A95},
    {1949, 129, 7, 0x152D},  {1950, 217, 0, 0x0536}, {1951, 206, 0, 0x0AAD}, {1952, 127, 5, 0x15AA},
    {1953, 214, 0, 0x05B2},  {1954, 203, 0, 0x0BA5}, {1955, 124, 3, 0x1D4A}, {1956, 212, 0, 0x0B4A},
    {1957, 131, 8, 0x0A95},  {1958, 218, 0, 0x0A97}, {1959, 208, 0, 0x0556}, {1960, 128, 6, 0x0AB5},
    {1961, 215, 0, 0x0AD5},  {1962, 205, 0, 0x06D2}, {1963, 125, 4, 0x0EA5}, {1964, 213, 0, 0x0EA5},
    {1965, 202, 0, 0x064A},  {1966, 121, 3, 0x0C97}, {1967, 209, 0, 0x0A9B}, {1968, 130, 7, 0x155A},
    {1969, 217, 0, 0x056A},  {1970, 206, 0, 0x0B69}, {1971, 127, 5, 0x1752}, {1972, 215, 0, 0x0B52},
    {1973, 203, 0, 0x0B25},  {1974, 123, 4, 0x164B}, {1975, 211, 0, 0x0A4B}, {1976, 131, 8, 0x14AB},
    {1977, 218, 0, 0x02AD},  {1978, 207, 0, 0x05AD}, {1979, 128, 6, 0x0B69}, {1980, 216, 0, 0x0DA9},
    {1981, 205, 0, 0x0D92},  {1982, 125, 4, 0x1D25}, {1983, 213, 0, 0x0D25}, {1984, 202, 10, 0x1A4D},
    {1985, 220, 0, 0x0A56},  {1986, 209, 0, 0x02B6}, {1987, 129, 6, 0x05B5}, {1988, 217, 0, 0x06D5},
    {1989, 206, 0, 0x0EA9},  {1990, 127, 5, 0x1E92}, {1991, 215, 0, 0x0E92}, {1992, 204, 0, 0x0D26},
    {1993, 123, 3, 0x0A56},  {1994, 210, 0, 0x0A57}, {1995, 131, 8, 0x14D6}, {1996, 219, 0, 0x035A},
    {1997, 207, 0, 0x06D5},  {1998, 128, 5, 0x16C9}, {1999, 216, 0, 0x0749}, {2000, 205, 0, 0x0693},
    {2001, 124, 4, 0x152B},  {2002, 212, 0, 0x052B}, {2003, 201, 0, 0x0A5B}, {2004, 122, 2, 0x155A},
    {2005, 209, 0, 0x056A},  {2006, 129, 7, 0x1B55}, {2007, 218, 0, 0x0BA4}, {2008, 207, 0, 0x0B49},
    {2009, 126, 5, 0x1A93},  {2010, 214, 0, 0x0A95}, {2011, 203, 0, 0x052D}, {2012, 123, 4, 0x0AAD},
    {2013, 210, 0, 0x0AB5},  {2014, 131, 9, 0x15AA}, {2015, 219, 0, 0x05D2}, {2016, 208, 0, 0x0DA5},
    {2017, 128, 6, 0x1D4A},  {2018, 216, 0, 0x0D4A}, {2019, 205, 0, 0x0C95}, {2020, 125, 4, 0x152E},
    {2021, 212, 0, 0x0556},  {2022, 201, 0, 0x0AB5}, {2023, 122, 2, 0x15B2}, {2024, 210, 0, 0x06D2},
    {2025, 129, 6, 0x0EA5},  {2026, 217, 0, 0x0725}, {2027, 206, 0, 0x064B}, {2028, 126, 5, 0x0C97},
    {2029, 213, 0, 0x0CAB},  {2030, 203, 0, 0x055A}, {2031, 123, 3, 0x0AD6}, {2032, 211, 0, 0x0B69},
    {2033, 131, 11, 0x1752}, {2034, 219, 0, 0x0B52}, {2035, 208, 0, 0x0B25}, {2036, 128, 6, 0x1A4B},
    {2037, 215, 0, 0x0A4B},  {2038, 204, 0, 0x04AB}, {2039, 124, 5, 0x055B}, {2040, 212, 0, 0x05AD},
    {2041, 201, 0, 0x0B6A},  {2042, 122, 2, 0x1B52}, {2043, 210, 0, 0x0D92}, {2044, 130, 7, 0x1D25},
    {2045, 217, 0, 0x0D25},  {2046, 206, 0, 0x0A55}, {2047, 126, 5, 0x14AD}, {2048, 214, 0, 0x04B6},
};

constexpr int FirstLunarYear = 1901;
static_assert(std::size(LunarYears) == 2048 - FirstLunarYear + 1);

constexpr bool yearsInOrder()
{
    for (std::size_t i = 0; i < std::size(LunarYears); ++i) {
        if (LunarYears[i].year != FirstLunarYear + int(i))
            return false;
    }
    return true;
}
static_assert(yearsInOrder());

QDate newYearDate(const LunarYear &y)
{
    return QDate(y.year, y.newYear / 100, y.newYear % 100);
}

// ---- The sun's apparent longitude ----
//
// Earth's heliocentric longitude from the VSOP87 series truncated as in Meeus, "Astronomical Algorithms" (2nd ed.,
// appendix III), good to about one arcsecond; then the geocentric sun with the FK5 correction, nutation in longitude
// and aberration. One arcsecond of longitude is about 24 seconds of time, well inside the margin that the nearest
// 立春 of 1900 to 2050 leaves to midnight (1947: 23:50).

struct Term {
    double a; // amplitude, 1e-8 radian (1e-8 AU for the radius)
    double b; // phase, radian
    double c; // frequency, radian per Julian millennium
};

constexpr Term L0[] = {
    {175347046, 0, 0},
    {3341656, 4.6692568, 6283.0758500},
    {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},
    {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},
    {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910},
    {1199, 1.1096, 1577.3435},
    {990, 5.233, 5884.927},
    {902, 2.045, 26.298},
    {857, 3.508, 398.149},
    {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},
    {492, 4.205, 775.523},
    {357, 2.920, 0.067},
    {317, 5.849, 11790.629},
    {284, 1.899, 796.298},
    {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},
    {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},
    {202, 2.458, 6069.777},
    {156, 0.833, 213.299},
    {132, 3.411, 2942.463},
    {126, 1.083, 20.775},
    {115, 0.645, 0.980},
    {103, 0.636, 4694.003},
    {102, 0.976, 15720.839},
    {102, 4.267, 7.114},
    {99, 6.21, 2146.17},
    {98, 0.68, 155.42},
    {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},
    {85, 3.67, 71430.70},
    {80, 1.81, 17260.15},
    {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},
    {74, 3.50, 3154.69},
    {74, 4.68, 801.82},
    {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},
    {61, 1.82, 7084.90},
    {57, 2.78, 6286.60},
    {56, 4.39, 14143.50},
    {56, 3.47, 6279.55},
    {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},
    {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},
    {41, 5.37, 8429.24},
    {41, 2.40, 19651.05},
    {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},
    {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},
    {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},
    {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};

constexpr Term L1[] = {
    {628331966747, 0, 0},       {206059, 2.678235, 6283.075850},
    {4303, 2.6351, 12566.1517}, {425, 1.590, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.40, 796.30},         {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.30},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694.00},
    {11, 0.77, 553.57},         {10, 1.30, 6286.60},
    {10, 4.24, 1349.87},        {9, 2.70, 242.73},
    {9, 5.64, 951.72},          {8, 5.30, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};

constexpr Term L2[] = {
    {52919, 0, 0},      {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},   {16, 5.19, 26.30},
    {16, 3.68, 155.42}, {10, 0.76, 18849.23},      {9, 2.06, 77713.77},     {7, 0.83, 775.52},  {5, 4.66, 1577.34},
    {4, 1.03, 7.11},    {4, 3.44, 5573.14},        {3, 5.14, 796.30},       {3, 6.05, 5507.55}, {3, 1.19, 242.73},
    {3, 6.12, 529.69},  {3, 0.31, 398.15},         {3, 2.28, 553.57},       {2, 4.38, 5223.69}, {2, 3.75, 0.98},
};

constexpr Term L3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},          {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52},        {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};

constexpr Term L4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};

constexpr Term L5[] = {{1, 3.14, 0}};

// The leading terms of the radius vector: enough for the aberration, which depends on it only weakly.
constexpr Term R0[] = {{100013989, 0, 0}, {1670700, 3.0984635, 6283.0758500}, {13956, 3.05525, 12566.15170}};
constexpr Term R1[] = {{103019, 1.107490, 6283.075850}};

template <std::size_t N> double series(const Term (&terms)[N], double tau)
{
    double sum = 0;
    for (const Term &t : terms)
        sum += t.a * std::cos(t.b + t.c * tau);
    return sum;
}

double normalizedDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// TT − UT in seconds at a decimal year: the polynomial fits of Espenak and Meeus for 1900 to 2050.
double deltaTSeconds(double year)
{
    if (year < 1920) {
        const double t = year - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (year < 1941) {
        const double t = year - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (year < 1961) {
        const double t = year - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (year < 1986) {
        const double t = year - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (year < 2005) {
        const double t = year - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t +
               0.00002373599 * t * t * t * t * t;
    }
    const double t = year - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
}

// The sun's apparent geocentric ecliptic longitude, in degrees, at a Julian ephemeris day (TT).
double apparentSolarLongitude(double jde)
{
    const double tau = (jde - 2451545.0) / 365250.0; // Julian millennia from J2000
    const double t = tau * 10.0;                     // Julian centuries

    const double earthL =
        (series(L0, tau) +
         tau * (series(L1, tau) +
                tau * (series(L2, tau) + tau * (series(L3, tau) + tau * (series(L4, tau) + tau * series(L5, tau)))))) *
        1e-8;
    const double radius = (series(R0, tau) + tau * series(R1, tau)) * 1e-8;

    // Geometric longitude of the sun, seen from the earth, in the FK5 system.
    double longitude = earthL / DegToRad + 180.0 - 0.09033 * ArcsecToDeg;

    // Nutation in longitude, to about half an arcsecond.
    const double omega = (125.04452 - 1934.136261 * t) * DegToRad;
    const double sunMean = (280.4665 + 36000.7698 * t) * DegToRad;
    const double moonMean = (218.3165 + 481267.8813 * t) * DegToRad;
    const double nutation = -17.20 * std::sin(omega) - 1.32 * std::sin(2 * sunMean) - 0.23 * std::sin(2 * moonMean) +
                            0.21 * std::sin(2 * omega);
    longitude += nutation * ArcsecToDeg;

    // Annual aberration.
    longitude -= 20.4898 / radius * ArcsecToDeg;

    return normalizedDegrees(longitude);
}

constexpr double JulianDayOfUnixEpoch = 2440587.5; // 1970-01-01 00:00 UTC

// The UTC moment, in milliseconds since 1970, at which the sun's apparent longitude reaches 315° in early
// February of the year.
qint64 computeBeginningOfSpring(int year)
{
    const double deltaTDays = deltaTSeconds(year + 1.5 / 12.0) / 86400.0;
    // Start on 4 February 00:00 UTC and step by the sun's mean daily motion; Newton's method converges in a few
    // steps because the longitude grows almost uniformly.
    double jd = QDate(year, 2, 4).toJulianDay() - 0.5;
    constexpr double DaysPerDegree = 365.2422 / 360.0;
    for (int i = 0; i < 20; ++i) {
        double diff = 315.0 - apparentSolarLongitude(jd + deltaTDays);
        diff = std::remainder(diff, 360.0);
        const double step = diff * DaysPerDegree;
        jd += step;
        if (std::abs(step) < 1e-8)
            break;
    }
    return std::llround((jd - JulianDayOfUnixEpoch) * MsecsPerDay);
}

const std::array<qint64, LastSpringYear - FirstSpringYear + 1> &springMoments()
{
    static const auto moments = [] {
        std::array<qint64, LastSpringYear - FirstSpringYear + 1> m{};
        for (int year = FirstSpringYear; year <= LastSpringYear; ++year)
            m[year - FirstSpringYear] = computeBeginningOfSpring(year);
        return m;
    }();
    return moments;
}

} // namespace

QDate ChineseCalendar::firstDate()
{
    return QDate(1901, 2, 19);
}

QDate ChineseCalendar::lastDate()
{
    return QDate(2048, 12, 31);
}

bool ChineseCalendar::covers(const QDate &date)
{
    return date.isValid() && date >= firstDate() && date <= lastDate();
}

LunarDate ChineseCalendar::lunarDate(const QDate &date)
{
    if (!covers(date))
        return {};
    int index = date.year() - FirstLunarYear;
    if (date < newYearDate(LunarYears[index]))
        --index; // covers() keeps this at 0 or above
    const LunarYear &year = LunarYears[index];

    qint64 offset = newYearDate(year).daysTo(date);
    const int monthCount = year.leapMonth ? 13 : 12;
    for (int i = 0; i < monthCount; ++i) {
        const int length = (year.longMonths >> i) & 1 ? 30 : 29;
        if (offset < length) {
            LunarDate lunar;
            lunar.year = year.year;
            lunar.leapMonth = year.leapMonth != 0 && i == year.leapMonth;
            lunar.month = year.leapMonth != 0 && i >= year.leapMonth ? i : i + 1;
            lunar.day = int(offset) + 1;
            return lunar;
        }
        offset -= length;
    }
    return {}; // unreachable while the table is whole: the next year's new year comes first
}

namespace
{

const LunarYear *lunarYear(int year)
{
    if (year < FirstLunarYear || year >= FirstLunarYear + int(std::size(LunarYears)))
        return nullptr;
    return &LunarYears[year - FirstLunarYear];
}

// The position of a month in its year, the leap month counted in its place; -1 when the year has no such month.
int monthIndex(const LunarYear &year, int month, bool leapMonth)
{
    if (month < 1 || month > 12 || (leapMonth && year.leapMonth != month))
        return -1;
    return year.leapMonth != 0 && (month > year.leapMonth || leapMonth) ? month : month - 1;
}

int lengthAt(const LunarYear &year, int index)
{
    return (year.longMonths >> index) & 1 ? 30 : 29;
}

} // namespace

int ChineseCalendar::leapMonthOf(int lunarYear)
{
    const LunarYear *year = yw::lunarYear(lunarYear);
    return year ? year->leapMonth : 0;
}

int ChineseCalendar::monthLength(int lunarYear, int month, bool leapMonth)
{
    const LunarYear *year = yw::lunarYear(lunarYear);
    const int index = year ? monthIndex(*year, month, leapMonth) : -1;
    return index < 0 ? 0 : lengthAt(*year, index);
}

QDate ChineseCalendar::solarDate(const LunarDate &lunar)
{
    const LunarYear *year = lunarYear(lunar.year);
    const int index = year ? monthIndex(*year, lunar.month, lunar.leapMonth) : -1;
    if (index < 0 || lunar.day < 1 || lunar.day > lengthAt(*year, index))
        return {};
    qint64 offset = lunar.day - 1;
    for (int i = 0; i < index; ++i)
        offset += lengthAt(*year, i);
    const QDate date = newYearDate(*year).addDays(offset);
    return covers(date) ? date : QDate();
}

QDateTime ChineseCalendar::beginningOfSpring(int year)
{
    if (year < FirstSpringYear || year > LastSpringYear)
        return {};
    return QDateTime::fromMSecsSinceEpoch(springMoments()[year - FirstSpringYear], Qt::UTC);
}

int ChineseCalendar::springYear(const QDate &date)
{
    if (!covers(date))
        return 0;
    const int year = date.year();
    return beijingMidnightMsecs(date) >= springMoments()[year - FirstSpringYear] ? year : year - 1;
}

int ChineseCalendar::yearBranch(const QDate &date)
{
    const int year = springYear(date);
    if (year == 0)
        return 0;
    // 1984 was a year of 子.
    return ((year - 1984) % 12 + 12) % 12 + 1;
}

} // namespace yw
