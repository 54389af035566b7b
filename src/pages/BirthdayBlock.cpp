#include "pages/BirthdayBlock.h"

#include "common/DateText.h"
#include "common/Numbers.h"
#include "common/TextRules.h"
#include "platform/ChineseCalendar.h"

#include <algorithm>
#include <array>

namespace yw
{

const QString BirthdayBlock::UnknownAgeText = QStringLiteral("未知");

namespace
{

struct Sign {
    const char16_t *name;
    int firstMonth;
    int firstDay; // the sign holds firstMonth from this day on
    int lastMonth;
    int lastDay; // and lastMonth up to this day
};

// Tested in this order; the first match wins.
constexpr std::array<Sign, 12> Signs = {{
    {u"水瓶座", 1, 20, 2, 18},
    {u"双鱼座", 2, 19, 3, 20},
    {u"牡羊座", 3, 21, 4, 20},
    {u"金牛座", 4, 21, 5, 20},
    {u"双子座", 5, 21, 6, 21},
    {u"巨蟹座", 6, 22, 7, 22},
    {u"狮子座", 7, 23, 8, 22},
    {u"处女座", 8, 23, 9, 22},
    {u"天秤座", 9, 23, 10, 22},
    {u"天蝎座", 10, 23, 11, 21},
    {u"射手座", 11, 22, 12, 21},
    {u"魔羯座", 12, 22, 1, 19},
}};

// By earthly branch, 子 first.
constexpr std::array<const char16_t *, 12> Animals = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                                      u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};

} // namespace

BirthdayView BirthdayBlock::view(const QString &birthdayText, bool showLunar, const QDate &today)
{
    BirthdayView v;
    if (birthdayText.isEmpty()) {
        v.ageText = UnknownAgeText;
        return v;
    }
    v.hasBirthday = true;
    v.date = text::parseDateText(birthdayText);
    v.ageText = v.date.isValid() ? QString::number(age(v.date, today)) : UnknownAgeText;
    v.showsAgeUnit = showsAgeUnit(v.ageText);
    v.calendarCaption = showLunar ? QStringLiteral("农历") : QStringLiteral("公历");
    v.dateText = showLunar ? lunarText(v.date) : birthdayText;
    v.zodiac = zodiacAnimal(v.date);
    v.constellation = constellation(v.date);
    return v;
}

int BirthdayBlock::age(const QDate &birthday, const QDate &today)
{
    return today.year() - birthday.year();
}

QString BirthdayBlock::lunarText(const QDate &date)
{
    const LunarDate lunar = ChineseCalendar::lunarDate(date);
    return QStringLiteral("%1年%2月%3日").arg(lunar.year).arg(lunar.month).arg(lunar.day);
}

QString BirthdayBlock::lunarChineseText(const QDate &date)
{
    if (!date.isValid())
        return {};
    const LunarDate lunar = ChineseCalendar::lunarDate(date);
    if (!lunar.isValid() || lunar.month < 1 || lunar.month > 12 || lunar.day < 1 || lunar.day > 30)
        return {};
    static const char16_t *const Months[] = {u"正", u"二", u"三", u"四", u"五", u"六",
                                             u"七", u"八", u"九", u"十", u"冬", u"腊"};
    static const char16_t *const Digits[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十"};
    const int d = lunar.day;
    QString day;
    if (d <= 10)
        day = QStringLiteral("初") + QString::fromUtf16(Digits[d - 1]);
    else if (d < 20)
        day = QStringLiteral("十") + QString::fromUtf16(Digits[d - 11]);
    else if (d == 20)
        day = QStringLiteral("二十");
    else if (d < 30)
        day = QStringLiteral("廿") + QString::fromUtf16(Digits[d - 21]);
    else
        day = QStringLiteral("三十");
    return (lunar.leapMonth ? QStringLiteral("闰") : QString()) + QString::fromUtf16(Months[lunar.month - 1]) +
           QStringLiteral("月") + day;
}

QString BirthdayBlock::zodiacAnimal(const QDate &date)
{
    const int branch = ChineseCalendar::yearBranch(date);
    if (branch < 1 || branch > 12)
        return {};
    return QString::fromUtf16(Animals[branch - 1]);
}

QString BirthdayBlock::constellation(const QDate &date)
{
    if (!date.isValid())
        return {};
    const int m = date.month();
    const int d = date.day();
    for (const Sign &sign : Signs) {
        if ((m == sign.firstMonth && d >= sign.firstDay) || (m == sign.lastMonth && d <= sign.lastDay))
            return QString::fromUtf16(sign.name);
    }
    return {};
}

QString BirthdayBlock::steppedAgeText(const QString &ageText, int step)
{
    const qint64 current = num::truncToInt(num::leadingNumber(ageText));
    return QString::number(std::clamp<qint64>(current + step, MinAge, MaxAge));
}

QDate BirthdayBlock::birthdayForAge(const QDate &base, const QString &ageText, const QDate &today)
{
    const QDate from = base.isValid() ? base : today;
    const double typed = std::clamp(num::leadingNumber(ageText), double(MinAge), double(MaxAge));
    const int yearsSinceBase = today.year() - from.year();
    const auto shift = static_cast<int>(num::truncToInt(yearsSinceBase - typed));
    return from.addYears(shift);
}

bool BirthdayBlock::showsAgeUnit(const QString &ageText)
{
    return !ageText.isEmpty() && ageText != UnknownAgeText;
}

} // namespace yw
