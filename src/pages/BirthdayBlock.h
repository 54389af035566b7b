#pragma once

#include <QDate>
#include <QString>

namespace yw
{

// What the birthday controls of the general and personal pages show for one stored "出生日".
struct BirthdayView {
    bool hasBirthday = false; // the stored text is not empty
    QDate date;               // the birthday; invalid when the text is empty or not a date
    QString ageText;          // decimal age, or "未知"
    bool showsAgeUnit = false;
    QString calendarCaption; // "公历" or "农历"; empty without a birthday
    QString dateText;        // the stored text, or its lunar text; empty without a birthday
    QString zodiac;          // empty when the calendar has no year branch for the date
    QString constellation;
};

// The birthday rules: age, lunar text, zodiac animal (the year changing at 立春), constellation, and the age box
// that moves the birthday's year. "Today" is always a parameter so that callers pass the clock's day.
class BirthdayBlock
{
public:
    static constexpr int MinAge = 0;
    static constexpr int MaxAge = 999;
    static const QString UnknownAgeText; // "未知"

    // The display for a stored birthday text and the "显示农历" flag. A text that is not a date shows as an unknown
    // age, with the text itself (or the lunar text of no date, "0年0月0日") and no zodiac or constellation.
    static BirthdayView view(const QString &birthdayText, bool showLunar, const QDate &today);

    // Calendar years between birth and today; month and day are not considered.
    static int age(const QDate &birthday, const QDate &today);

    // "1980年3月18日": lunar year, month and day in decimal, a leap month written as the ordinary month of the same
    // number; "0年0月0日" outside the calendar's range or for an invalid date.
    static QString lunarText(const QDate &date);
    // The lunar month and day as a calendar writes them: "八月十五", "正月初一", "闰四月廿九", "腊月三十"; empty
    // outside the calendar's range or for an invalid date.
    static QString lunarChineseText(const QDate &date);

    // "鼠" to "猪" by the earthly branch of the year that begins at 立春; empty outside the calendar's range.
    static QString zodiacAnimal(const QDate &date);

    // "水瓶座" to "魔羯座"; empty for an invalid date.
    static QString constellation(const QDate &date);

    // The age box's spinner: the text read as a whole number (not a number: 0), plus step, kept within
    // MinAge..MaxAge, as decimal text.
    static QString steppedAgeText(const QString &ageText, int step);

    // The birthday that follows an age typed into the age box: base (the date the birthday box shows; today when
    // invalid) moved by whole years, keeping month and day, so that its year becomes today's year minus the age.
    // The age is the text read as a number (empty or not a number: 0), kept within MinAge..MaxAge so that the
    // birthday stays a real date. 29 February moved into a common year becomes 28 February.
    static QDate birthdayForAge(const QDate &base, const QString &ageText, const QDate &today);

    // Whether "岁" follows the age box's text.
    static bool showsAgeUnit(const QString &ageText);
};

} // namespace yw
