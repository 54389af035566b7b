#include "events/PersonEvents.h"

#include "store/PersonStore.h"

namespace yw::events
{

FieldId fieldOf(EventList list)
{
    return list == EventList::Current ? F::当前事务 : F::历史事务;
}

QList<EventEntry> PersonEvents::read(int itemNumber, EventList list)
{
    // A record that has gone reads as empty: the find leaves the store past the last record.
    m_store.findRecord(itemNumber);
    return decodeList(m_store.read(fieldOf(list)).toString());
}

WriteResult PersonEvents::write(int itemNumber, const std::vector<std::pair<EventList, QList<EventEntry>>> &lists)
{
    if (itemNumber <= 0 || !m_store.findRecord(itemNumber))
        return WriteResult::PersonGone;
    std::vector<std::pair<QString, QVariant>> values;
    for (const auto &[list, entries] : lists)
        values.emplace_back(fieldOf(list), encodeList(entries));
    return m_store.write(values) ? WriteResult::Written : WriteResult::Failed;
}

} // namespace yw::events
