#pragma once

#include <QDate>
#include <QString>

// Dates written as text ("2024年3月7日": decimal, no leading zeros, no time) and the eight-digit keys yyyymmdd by
// which such dates are ordered.
namespace yw::text
{

// Empty for an invalid date.
QString dateText(const QDate &date);
// The date of a text in the form above; surrounding ASCII or full-width spaces and leading zeros are accepted.
// Anything else, or a day that does not exist, gives an invalid QDate.
QDate parseDateText(const QString &text);

// year * 10000 + month * 100 + day; 0 for an invalid date or text.
int dateKey(const QDate &date);
int dateKeyFromText(const QString &text);

} // namespace yw::text
