#include "store/PersonFields.h"

#include "store/PersonStore.h"

namespace yw
{

std::vector<QVariant> PersonFields::read(int itemNumber, std::initializer_list<FieldId> fields)
{
    QStringList names;
    names.reserve(qsizetype(fields.size()));
    for (FieldId field : fields)
        names << field.name();
    return read(itemNumber, names);
}

std::vector<QVariant> PersonFields::read(int itemNumber, const QStringList &fields)
{
    // A record that has gone reads as empty: the find leaves the store past the last record.
    m_store.findRecord(itemNumber);
    std::vector<QVariant> values;
    values.reserve(size_t(fields.size()));
    for (const QString &field : fields)
        values.push_back(m_store.read(field));
    return values;
}

bool PersonFields::exists(int itemNumber)
{
    return itemNumber > 0 && m_store.isOpen() && m_store.findRecord(itemNumber);
}

WriteResult PersonFields::write(int itemNumber, const std::vector<std::pair<QString, QVariant>> &values)
{
    if (!exists(itemNumber))
        return WriteResult::PersonGone;
    return m_store.write(values) ? WriteResult::Written : WriteResult::Failed;
}

} // namespace yw
