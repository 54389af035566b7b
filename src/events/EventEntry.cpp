#include "events/EventEntry.h"

#include "common/EntryList.h"
#include "common/ListSeparators.h"

#include <utility>

namespace yw
{

QStringList EventStatus::items()
{
    return {Pending, Done, Cancelled, Failed};
}

QStringList EventEntry::fields() const
{
    return {subject, content, strategy, setDate, advance, overdue, status, anniversary};
}

EventEntry EventEntry::fromFields(const QStringList &fields)
{
    EventEntry e;
    QString *const targets[FieldCount] = {&e.subject, &e.content, &e.strategy, &e.setDate,
                                          &e.advance, &e.overdue, &e.status,   &e.anniversary};
    for (int i = 0; i < FieldCount && i < fields.size(); ++i)
        *targets[i] = fields.at(i);
    return e;
}

namespace events
{

QString encodeList(const QList<EventEntry> &list)
{
    QList<QStringList> entries;
    entries.reserve(list.size());
    for (const EventEntry &e : list)
        entries.append(e.fields());
    return entrylist::encode(entries, listsep::Field, listsep::Entry);
}

QList<EventEntry> decodeList(const QString &text)
{
    QList<EventEntry> list;
    const QList<QStringList> entries = entrylist::decode(text, EventEntry::FieldCount, listsep::Field, listsep::Entry);
    list.reserve(entries.size());
    for (const QStringList &fields : entries)
        list.append(EventEntry::fromFields(fields));
    return list;
}

qint64 dateKey(const QString &setDate)
{
    const qsizetype year = setDate.indexOf(QChar(u'年'));
    const qsizetype month = setDate.indexOf(QChar(u'月'), year + 1);
    const qsizetype day = setDate.indexOf(QChar(u'日'), month + 1);
    if (year <= 0 || month < 0 || day < 0)
        return 0;
    auto digits = [&](qsizetype from, qsizetype to, int maxDigits, qint64 &value) {
        const qsizetype n = to - from;
        if (n < 1 || n > maxDigits)
            return false;
        value = 0;
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = setDate.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    qint64 y = 0;
    qint64 m = 0;
    qint64 d = 0;
    if (!digits(0, year, 9, y) || !digits(year + 1, month, 2, m) || !digits(month + 1, day, 2, d))
        return 0;
    return y * 10000 + m * 100 + d;
}

void sortByDate(QList<EventEntry> &list, int &current)
{
    QList<qint64> keys;
    keys.reserve(list.size());
    for (const EventEntry &e : std::as_const(list))
        keys.append(dateKey(e.setDate));
    for (qsizetype i = 0; i < list.size(); ++i) {
        for (qsizetype j = i + 1; j < list.size(); ++j) {
            if (keys[j] < keys[i]) {
                list.swapItemsAt(i, j);
                keys.swapItemsAt(i, j);
                if (current == i + 1)
                    current = int(j + 1);
                else if (current == j + 1)
                    current = int(i + 1);
            }
        }
    }
}

} // namespace events

} // namespace yw
