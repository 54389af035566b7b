#include "events/DueRule.h"

#include "common/DateText.h"
#include "common/Numbers.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace yw::due
{

namespace
{

// Days are counted in 64 bits; a day count beyond any calendar cannot overflow the comparisons.
constexpr qint64 DayLimit = qint64(1) << 40;

DueKind kindOfDistance(qint64 k, qint64 advance, qint64 overdue)
{
    if (k == 0)
        return DueKind::Today;
    if (k >= 1 && k <= advance)
        return DueKind::Advance;
    if (k < 0 && k >= -overdue)
        return DueKind::Overdue;
    return DueKind::None;
}

} // namespace

QString kindText(DueKind kind)
{
    switch (kind) {
    case DueKind::Today:
        return QStringLiteral("今日事务");
    case DueKind::Advance:
        return QStringLiteral("提前提醒");
    case DueKind::Overdue:
        return QStringLiteral("延误");
    case DueKind::None:
        break;
    }
    return {};
}

qint64 dayCount(const QString &text)
{
    return std::clamp(num::truncToInt(num::leadingNumber(text)), -DayLimit, DayLimit);
}

QDate occurrenceIn(const QDate &date, int year)
{
    if (date.month() == 2 && date.day() == 29 && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, date.month(), date.day());
}

namespace
{

// The kind of an entry and the date it is due for (its set date, or for an anniversary the occurrence that counts).
std::pair<DueKind, QDate> dueOf(const EventEntry &entry, const QDate &today)
{
    if (entry.status != EventStatus::Pending)
        return {DueKind::None, QDate()};
    const QDate date = text::parseDateText(entry.setDate);
    if (!date.isValid())
        return {DueKind::None, QDate()};
    const qint64 advance = dayCount(entry.advance);
    const qint64 overdue = dayCount(entry.overdue);
    if (!entry.isAnniversary())
        return {kindOfDistance(today.daysTo(date), advance, overdue), date};

    DueKind best = DueKind::None;
    QDate bestDate;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    // The coming occurrence is tried before the past one, so that it wins a tie.
    for (int year : {today.year(), today.year() + 1, today.year() - 1}) {
        const QDate occurrence = occurrenceIn(date, year);
        if (!occurrence.isValid())
            continue;
        const qint64 k = today.daysTo(occurrence);
        const DueKind kind = kindOfDistance(k, advance, overdue);
        const qint64 distance = k < 0 ? -k : k;
        if (kind != DueKind::None && (distance < bestDistance || (distance == bestDistance && k > 0))) {
            best = kind;
            bestDate = occurrence;
            bestDistance = distance;
        }
    }
    return {best, bestDate};
}

} // namespace

DueKind kindOf(const EventEntry &entry, const QDate &today)
{
    return dueOf(entry, today).first;
}

QDate dueDate(const EventEntry &entry, const QDate &today)
{
    return dueOf(entry, today).second;
}

bool anyDue(const QList<EventEntry> &list, const QDate &today)
{
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const EventEntry &e) { return kindOf(e, today) != DueKind::None; });
}

} // namespace yw::due
