#include "store/PersonFields.h"

#include "store/PersonStore.h"

namespace yw
{

std::vector<QVariant> PersonFields::read(int itemNumber, std::initializer_list<FieldId> fields)
{
    // A record that has gone reads as empty: the find leaves the store past the last record.
    m_store.findRecord(itemNumber);
    std::vector<QVariant> values;
    values.reserve(fields.size());
    for (FieldId field : fields)
        values.push_back(m_store.read(field));
    return values;
}

WriteResult PersonFields::write(int itemNumber, const std::vector<std::pair<QString, QVariant>> &values)
{
    if (itemNumber <= 0 || !m_store.findRecord(itemNumber))
        return WriteResult::PersonGone;
    return m_store.write(values) ? WriteResult::Written : WriteResult::Failed;
}

} // namespace yw
