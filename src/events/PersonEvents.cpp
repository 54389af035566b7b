#include "events/PersonEvents.h"

namespace yw::events
{

FieldId fieldOf(EventList list)
{
    return list == EventList::Current ? F::当前事务 : F::历史事务;
}

std::array<QList<EventEntry>, 2> PersonEvents::read(int itemNumber)
{
    const std::vector<QVariant> memos = m_fields.read(itemNumber, {F::当前事务, F::历史事务});
    return {decodeList(memos[0].toString()), decodeList(memos[1].toString())};
}

WriteResult PersonEvents::write(int itemNumber, const std::vector<std::pair<EventList, QList<EventEntry>>> &lists)
{
    std::vector<std::pair<QString, QVariant>> values;
    values.reserve(lists.size());
    for (const auto &[list, entries] : lists)
        values.emplace_back(fieldOf(list), encodeList(entries));
    return m_fields.write(itemNumber, values);
}

} // namespace yw::events
