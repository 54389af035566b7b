#include "common/DateText.h"

#include "common/TextRules.h"

namespace yw::text
{

QString dateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QDate parseDateText(const QString &text)
{
    // Read by hand rather than with a pattern: the reminder scan reads one date per event of the whole file.
    const QString trimmed = trimLine(text);
    const QChar *p = trimmed.constData();
    const QChar *const end = p + trimmed.size();
    auto number = [&](int maxDigits, QChar unit, int &value) {
        int digits = 0;
        value = 0;
        while (p < end && digits < maxDigits && p->unicode() >= u'0' && p->unicode() <= u'9') {
            value = value * 10 + (p->unicode() - u'0');
            ++p;
            ++digits;
        }
        if (digits == 0 || p == end || *p != unit)
            return false;
        ++p;
        return true;
    };
    int year = 0;
    int month = 0;
    int day = 0;
    if (!number(4, QChar(u'年'), year) || !number(2, QChar(u'月'), month) || !number(2, QChar(u'日'), day) || p != end)
        return {};
    return QDate(year, month, day);
}

int dateKey(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return date.year() * 10000 + date.month() * 100 + date.day();
}

int dateKeyFromText(const QString &text)
{
    return dateKey(parseDateText(text));
}

} // namespace yw::text
