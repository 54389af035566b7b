#include "store/PersonFields.h"

#include "store/PersonStore.h"

namespace yw
{

QVariant PersonFields::read(int itemNumber, FieldId field)
{
    // A record that has gone reads as empty: the find leaves the store past the last record.
    m_store.findRecord(itemNumber);
    return m_store.read(field);
}

WriteResult PersonFields::write(int itemNumber, const std::vector<std::pair<QString, QVariant>> &values)
{
    if (itemNumber <= 0 || !m_store.findRecord(itemNumber))
        return WriteResult::PersonGone;
    return m_store.write(values) ? WriteResult::Written : WriteResult::Failed;
}

} // namespace yw
