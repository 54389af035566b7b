#!/usr/bin/python3
"""Regenerates the calendar tables of the Chinese calendar service and of its tests.

Needs Debian's python3-lunardate and python3-ephem (not part of the build; run by hand):

    /usr/bin/python3 tests/platform/make_calendar_tables.py years    # lunar year table of ChineseCalendar.cpp
    /usr/bin/python3 tests/platform/make_calendar_tables.py spring   # 立春 reference moments of the tests
    /usr/bin/python3 tests/platform/make_calendar_tables.py check    # the year table against the sky

The lunar years are those of the published calendar (the Hong Kong Observatory's tables, as python3-lunardate carries
them). "check" recomputes every month astronomically with PyEphem (new moons and the twelve principal solar terms,
Beijing local mean time before 1929 and UTC+8 from then on) and lists the months where the two differ: the
published calendar is kept there, as it is the one people's lunar birthdays were taken from.
"""
import datetime
import math
import sys

FIRST_YEAR, LAST_YEAR = 1901, 2048


def lunar_years():
    import lunardate
    rows = []
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        start = lunardate.LunarDate(year, 1, 1).toSolarDate()
        end = lunardate.LunarDate(year + 1, 1, 1).toSolarDate()
        months = []  # (month, leap, length) in order
        day = start
        while day < end:
            l = lunardate.LunarDate.fromSolarDate(day.year, day.month, day.day)
            if l.day == 1:
                months.append([l.month, l.isLeapMonth, 0])
            months[-1][2] += 1
            day += datetime.timedelta(1)
        leap = next((m for m, is_leap, _ in months if is_leap), 0)
        bits = sum(1 << i for i, (_, _, length) in enumerate(months) if length == 30)
        assert all(length in (29, 30) for _, _, length in months)
        rows.append((year, start, leap, bits))
    return rows


def print_years():
    cells = ['{%d, %d, %2d, 0x%04X}' % (y, s.month * 100 + s.day, leap, bits) for y, s, leap, bits in lunar_years()]
    for i in range(0, len(cells), 4):
        print('    ' + ', '.join(cells[i:i + 4]) + ',')


def solar_longitude(d):
    import ephem
    sun = ephem.Sun(d)
    return float(ephem.Ecliptic(ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=d), epoch=d).lon)


def solar_term(degrees, near):
    """The moment the sun's apparent longitude reaches the given degrees, within 20 days of near (bisection)."""
    import ephem
    lo, hi = ephem.Date(near - 20), ephem.Date(near + 20)
    target = math.radians(degrees)
    for _ in range(60):
        mid = (lo + hi) / 2
        if (solar_longitude(mid) - target + math.pi) % (2 * math.pi) - math.pi < 0:
            lo = mid
        else:
            hi = mid
    return ephem.Date(lo)


def print_spring():
    import ephem
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        t = ephem.Date(solar_term(315, ephem.Date('%d/2/4' % year)) + 8 * ephem.hour).tuple()
        print('    {%d, %d, %d, %d, %d, %d},' % (t[0], t[1], t[2], t[3], t[4], int(t[5])))


def check():
    import ephem

    def civil_day(moment):
        offset = 8.0 if ephem.Date(moment).tuple()[0] >= 1929 else 7 + 45 / 60 + 40 / 3600
        t = ephem.Date(moment + offset * ephem.hour).tuple()
        return datetime.date(t[0], t[1], t[2])

    def solstice(year):
        return solar_term(270, ephem.Date('%d/12/22' % year))

    computed = []  # (first day, month, leap)
    for year in range(FIRST_YEAR - 2, LAST_YEAR + 1):
        s1, s2 = solstice(year), solstice(year + 1)
        moons, m = [], ephem.previous_new_moon(ephem.Date(s1 - 40))
        while m < s2 + 60:
            moons.append(civil_day(m))
            m = ephem.next_new_moon(ephem.Date(m + 1))
        first = max(i for i, d in enumerate(moons) if d <= civil_day(s1))
        last = max(i for i, d in enumerate(moons) if d <= civil_day(s2))
        terms, k = [], 0
        while k < 13:
            terms.append(civil_day(solar_term((270 + 30 * k) % 360, ephem.Date(s1 + 30.44 * k))))
            k += 1
        month, leap_taken = 11, False
        for i in range(first, last):
            leap = False
            if i != first:
                has_term = any(moons[i] <= t < moons[i + 1] for t in terms)
                if last - first == 13 and not leap_taken and not has_term:
                    leap = leap_taken = True
                else:
                    month = month % 12 + 1
            computed.append((moons[i], month, leap))
    published = []
    for year, start, leap, bits in lunar_years():
        day, number = start, 1
        count = 13 if leap else 12
        for i in range(count):
            is_leap = leap != 0 and i == leap
            if is_leap:
                published.append((day, leap, True))
            else:
                published.append((day, number, False))
                number += 1
            day += datetime.timedelta(30 if bits >> i & 1 else 29)
    sky = {d: (m, l) for d, m, l in computed}
    for d, m, l in published:
        if sky.get(d) != (m, l):
            print('published month %s%d starts %s; the sky gives %s' % ('leap ' if l else '', m, d, sky.get(d)))


if __name__ == '__main__':
    {'years': print_years, 'spring': print_spring, 'check': check}[sys.argv[1]]()
