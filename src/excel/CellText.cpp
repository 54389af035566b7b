#include "excel/CellText.h"

#include "common/DateText.h"
#include "common/TextRules.h"

#include <cmath>
#include <optional>

namespace yw::excel
{

namespace
{

constexpr double WholeDigitsLimit = 1e15;
constexpr qint64 MillisecondsPerDay = 86400000;

// The serial rounded to whole milliseconds, as spreadsheets show times; serial + 0.9999999 is the next day.
qint64 serialMilliseconds(double serial)
{
    return qint64(std::floor(serial * double(MillisecondsPerDay) + 0.5));
}

// The time of day of a serial (its fraction), as "9:30" or "9:30:15".
QString timeText(double serial)
{
    const qint64 seconds = serialMilliseconds(serial) % MillisecondsPerDay / 1000;
    QString text = QStringLiteral("%1:%2").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
    if (seconds % 60 != 0)
        text += QStringLiteral(":%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// An elapsed time: the whole count of its first unit, then the smaller units as a time of day shows them.
QString elapsedText(double serial, NumberKind kind)
{
    const qint64 seconds = serialMilliseconds(serial) / 1000;
    switch (kind) {
    case NumberKind::ElapsedHours: {
        QString text = QStringLiteral("%1:%2").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
        if (seconds % 60 != 0)
            text += QStringLiteral(":%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
        return text;
    }
    case NumberKind::ElapsedMinutes:
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    default:
        return QString::number(seconds);
    }
}

} // namespace

QString numberText(double value)
{
    if (!std::isfinite(value))
        return {};
    if (std::fabs(value) < WholeDigitsLimit && value == std::trunc(value))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QDate serialDate(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 3e6)
        return {};
    const qint64 day = serialMilliseconds(serial) / MillisecondsPerDay;
    if (date1904)
        return QDate(1904, 1, 1).addDays(day);
    if (day < 1 || day == 60)
        return {};
    // Serials from 61 on count the phantom 29 February 1900 the spreadsheet programs keep.
    return QDate(1899, 12, day < 60 ? 31 : 30).addDays(day);
}

QString numberCellText(double value, NumberKind kind, bool date1904)
{
    switch (kind) {
    case NumberKind::Plain:
        break;
    case NumberKind::Time:
        if (std::isfinite(value) && value >= 0 && value < 1e6)
            return timeText(value);
        break;
    case NumberKind::ElapsedHours:
    case NumberKind::ElapsedMinutes:
    case NumberKind::ElapsedSeconds:
        if (std::isfinite(value) && value >= 0 && value < 1e6)
            return elapsedText(value, kind);
        break;
    case NumberKind::Date:
    case NumberKind::DateTime:
        if (const QDate date = serialDate(value, date1904); date.isValid())
            return text::dateText(date);
        break;
    }
    return numberText(value);
}

QString logicalCellText(bool value)
{
    return text::logicalText(value);
}

NumberKind kindOfFormatCode(const QString &code)
{
    bool date = false, time = false, minutes = false;
    std::optional<NumberKind> elapsed;
    const QString lower = code.toLower();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower.at(i);
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = lower.indexOf(u'"', i + 1);
            i = end < 0 ? lower.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown as it is, or only pads
        } else if (c == u'[') {
            const qsizetype end = lower.indexOf(u']', i + 1);
            const QString inner = lower.mid(i + 1, (end < 0 ? lower.size() : end) - i - 1);
            // Elapsed hours, minutes or seconds; colours, conditions and locales are skipped.
            if (!inner.isEmpty() && (inner.count(inner.at(0)) == inner.size()) &&
                (inner.at(0) == u'h' || inner.at(0) == u'm' || inner.at(0) == u's')) {
                time = true;
                if (!elapsed)
                    elapsed = inner.at(0) == u'h'   ? NumberKind::ElapsedHours
                              : inner.at(0) == u'm' ? NumberKind::ElapsedMinutes
                                                    : NumberKind::ElapsedSeconds;
            }
            i = end < 0 ? lower.size() : end;
        } else if (lower.mid(i, 5) == QLatin1String("am/pm")) {
            time = true;
            i += 4;
        } else if (lower.mid(i, 3) == QLatin1String("a/p")) {
            time = true;
            i += 2;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            minutes = true;
        }
    }
    // An elapsed count beside a date part is not one a spreadsheet shows; such a code stays a date and time.
    if (elapsed && !date)
        return *elapsed;
    // "m" means minutes beside hours or seconds, and months otherwise.
    if (minutes && !time)
        date = true;
    if (date && time)
        return NumberKind::DateTime;
    if (date)
        return NumberKind::Date;
    return time ? NumberKind::Time : NumberKind::Plain;
}

NumberKind kindOfBuiltinFormat(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 || id == 58)
        return NumberKind::Date;
    if (id == 22)
        return NumberKind::DateTime;
    if (id == 46)
        return NumberKind::ElapsedHours;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return NumberKind::Time;
    return NumberKind::Plain;
}

} // namespace yw::excel
