#include "common/DateText.h"

#include "common/TextRules.h"

#include <QRegularExpression>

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
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,4})年([0-9]{1,2})月([0-9]{1,2})日$"));
    const QRegularExpressionMatch match = pattern.match(trimLine(text));
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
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
