#pragma once

#include "events/EventEntry.h"

#include <QDate>
#include <QList>
#include <QString>

namespace yw
{

// Whether a current event reminds today, and how.
enum class DueKind { None, Today, Advance, Overdue };

namespace due
{

// "今日事务", "提前提醒" or "延误"; empty for None.
QString kindText(DueKind kind);

// A number of days from an advance or overdue text: the number the text begins with, made whole by truncation;
// 0 when the text does not begin with a number.
qint64 dayCount(const QString &text);

// The date an anniversary falls on in a year: the same month and day, 29 February becoming 28 February in a year
// without it.
QDate occurrenceIn(const QDate &date, int year);

// The due rule. Only status "待执行" reminds. With k the days from today to the set date: k = 0 is "今日事务",
// 1 ≤ k ≤ advance "提前提醒", −overdue ≤ k ≤ −1 "延误". An anniversary is compared with its occurrences in the
// previous, the current and the next year, so that one early in January is reminded in advance late in December
// and one late in December is reminded as overdue early in January; of the occurrences that are due the nearest
// counts (on a tie the coming one). A set date that is no date never reminds.
DueKind kindOf(const EventEntry &entry, const QDate &today);
// The day a due entry is due for: its set date, or for an anniversary the occurrence that makes it due (this
// year's, or last or next year's around the turn of the year). Invalid when the entry is not due.
QDate dueDate(const EventEntry &entry, const QDate &today);

// True when any entry of a current list is due.
bool anyDue(const QList<EventEntry> &list, const QDate &today);

} // namespace due

} // namespace yw
