#include "events/BirthdayRule.h"

#include "common/DateText.h"

#include <algorithm>
#include <array>

namespace yw::birthday
{

namespace
{

// The Gregorian birthday in a year; 29 February falls on 28 February in a common year.
QDate solarOccurrence(const QDate &birth, int year)
{
    if (birth.month() == 2 && birth.day() == 29 && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, birth.month(), birth.day());
}

constexpr std::array<const char16_t *, 12> MonthNames = {u"正", u"二", u"三", u"四", u"五", u"六",
                                                         u"七", u"八", u"九", u"十", u"冬", u"腊"};
constexpr std::array<const char16_t *, 10> Digits = {u"十", u"一", u"二", u"三", u"四",
                                                     u"五", u"六", u"七", u"八", u"九"};

} // namespace

int advanceFromText(const QString &text)
{
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    return ok ? std::clamp(days, 0, MaxAdvance) : DefaultAdvance;
}

QDate lunarOccurrence(const LunarDate &birth, int lunarYear)
{
    const bool leap = birth.leapMonth && ChineseCalendar::leapMonthOf(lunarYear) == birth.month;
    const int length = ChineseCalendar::monthLength(lunarYear, birth.month, leap);
    if (length == 0)
        return {};
    return ChineseCalendar::solarDate({lunarYear, birth.month, std::min(birth.day, length), leap});
}

BirthdayDue dueOn(const QDate &birth, bool lunar, const QDate &today, int advance)
{
    BirthdayDue due;
    if (!birth.isValid() || !today.isValid())
        return due;
    advance = std::clamp(advance, 0, MaxAdvance);
    LunarDate lunarBirth;
    if (lunar) {
        lunarBirth = ChineseCalendar::lunarDate(birth);
        if (!lunarBirth.isValid())
            return due;
    }
    // A lunar year begins in January or February, so the birthday of the lunar year before today's Gregorian
    // year may still be coming; the earliest coming occurrence wins.
    const int first = lunar ? today.year() - 1 : today.year();
    for (int year = first; year <= today.year() + 1; ++year) {
        const QDate date = lunar ? lunarOccurrence(lunarBirth, year) : solarOccurrence(birth, year);
        if (!date.isValid() || date <= birth)
            continue;
        const qint64 k = today.daysTo(date);
        if (k < 0 || k > advance)
            continue;
        due.date = date;
        due.lunar = lunar;
        due.month = lunar ? lunarBirth.month : birth.month();
        due.day = lunar ? lunarBirth.day : birth.day();
        due.leapMonth = lunar && lunarBirth.leapMonth;
        due.age = year - (lunar ? lunarBirth.year : birth.year());
        return due;
    }
    return due;
}

QString kindText(const BirthdayDue &due)
{
    return due.lunar ? QStringLiteral("农历生日") : QStringLiteral("生日");
}

QString lunarDayText(const LunarDate &lunar)
{
    if (lunar.month < 1 || lunar.month > 12 || lunar.day < 1 || lunar.day > 30)
        return {};
    QString text = lunar.leapMonth ? QStringLiteral("闰") : QString();
    text += QString::fromUtf16(MonthNames[lunar.month - 1]) + QStringLiteral("月");
    const int tens = lunar.day / 10;
    const int ones = lunar.day % 10;
    if (lunar.day <= 10)
        text += QStringLiteral("初") + QString::fromUtf16(Digits[ones]);
    else if (ones == 0)
        text += QString::fromUtf16(Digits[tens]) + QStringLiteral("十");
    else
        text += (tens == 1   ? QStringLiteral("十")
                 : tens == 2 ? QStringLiteral("廿")
                             : QStringLiteral("三十")) +
                QString::fromUtf16(Digits[ones]);
    return text;
}

QString detailsText(const BirthdayDue &due)
{
    if (!due.isDue())
        return {};
    const QString day =
        due.lunar ? QStringLiteral("农历") + lunarDayText({due.date.year(), due.month, due.day, due.leapMonth})
                  : QStringLiteral("公历%1月%2日").arg(due.month).arg(due.day);
    const QString when = due.lunar ? QStringLiteral("公历") + text::dateText(due.date) : text::dateText(due.date);
    return QStringLiteral("【生日】：%1（%2），满%3岁").arg(day, when).arg(due.age);
}

} // namespace yw::birthday
