#include "matching/MatchIndex.h"

#include "store/PersonStore.h"

#include <algorithm>

namespace yw::matching
{

namespace
{

void addTo(QHash<QString, std::vector<int>> &map, const QString &key, int number)
{
    std::vector<int> &list = map[key];
    if (std::find(list.begin(), list.end(), number) == list.end())
        list.push_back(number);
}

bool contains(const std::vector<int> &list, int number)
{
    return std::find(list.begin(), list.end(), number) != list.end();
}

bool isEmptyValue(FieldType type, const QVariant &value)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return value.toString().isEmpty();
    case FieldType::Bytes:
        return value.toByteArray().isEmpty();
    case FieldType::Integer:
    case FieldType::Logical:
        return false;
    }
    return false;
}

bool sameValue(FieldType type, const QVariant &a, const QVariant &b)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return a.toString() == b.toString();
    case FieldType::Bytes:
        return a.toByteArray() == b.toByteArray();
    case FieldType::Integer:
        return a.toLongLong() == b.toLongLong();
    case FieldType::Logical:
        return a.toBool() == b.toBool();
    }
    return false;
}

} // namespace

const std::vector<FieldId> &MatchIndex::contentFields()
{
    static const std::vector<FieldId> fields = [] {
        std::vector<FieldId> list;
        for (int i = 0; i < PersonRecord::FieldCount; ++i) {
            const FieldId field{i};
            if (field.spec().owner == FieldOwner::Tree || field.spec().owner == FieldOwner::None ||
                field == F::提醒日期戳)
                continue;
            list.push_back(field);
        }
        return list;
    }();
    return fields;
}

void MatchIndex::clear()
{
    m_byName.clear();
    m_byPhone.clear();
    m_byEmail.clear();
    m_numbers.clear();
    m_order.clear();
}

bool MatchIndex::build(const PersonStore &store)
{
    clear();
    QStringList columns = {F::项目编号, F::性别, F::姓名};
    for (FieldId field : phoneFields())
        columns.append(field);
    for (FieldId field : emailFields())
        columns.append(field);
    const int firstPhone = 3;
    const int firstEmail = firstPhone + int(phoneFields().size());
    const int end = firstEmail + int(emailFields().size());
    m_byName.reserve(qMax(0, store.recordCount()));
    const bool ok = store.scan(columns, [&](const ScanRow &row) {
        if (row.text(1) == Gender::Group)
            return true;
        PersonKeys keys;
        keys.name = normalName(row.text(2));
        if (keys.name.isEmpty())
            return true;
        for (int c = firstPhone; c < firstEmail; ++c) {
            const QString phone = normalPhone(row.text(c));
            if (!phone.isEmpty() && !keys.phones.contains(phone))
                keys.phones.append(phone);
        }
        for (int c = firstEmail; c < end; ++c) {
            const QString email = normalEmail(row.text(c));
            if (!email.isEmpty() && !keys.emails.contains(email))
                keys.emails.append(email);
        }
        add(row.integer(0), keys);
        return true;
    });
    if (!ok)
        clear();
    return ok;
}

void MatchIndex::add(int number, const PersonKeys &keys)
{
    if (number <= 0 || keys.name.isEmpty() || m_numbers.contains(number))
        return;
    m_numbers.insert(number);
    m_order.insert(number, m_order.size());
    addTo(m_byName, keys.name, number);
    for (const QString &phone : keys.phones)
        addTo(m_byPhone, phone, number);
    for (const QString &email : keys.emails)
        addTo(m_byEmail, email, number);
}

Classification MatchIndex::classify(const PersonRecord &incoming) const
{
    Classification result;
    const PersonKeys keys = keysOf(incoming);
    if (keys.name.isEmpty())
        return result;
    const auto named = m_byName.constFind(keys.name);
    if (named == m_byName.constEnd())
        return result;
    const std::vector<int> &sameName = *named;

    auto collect = [&](const QHash<QString, std::vector<int>> &map, const QStringList &values) {
        for (const QString &value : values) {
            const auto found = map.constFind(value);
            if (found == map.constEnd())
                continue;
            for (int number : *found)
                if (contains(sameName, number) && !contains(result.matches, number))
                    result.matches.push_back(number);
        }
    };
    collect(m_byPhone, keys.phones);
    collect(m_byEmail, keys.emails);
    for (int number : sameName)
        if (!contains(result.matches, number))
            result.possible.push_back(number);
    std::sort(result.matches.begin(), result.matches.end(),
              [this](int a, int b) { return m_order.value(a) < m_order.value(b); });

    if (!result.matches.empty())
        result.kind = MatchKind::Match;
    else if (!result.possible.empty())
        result.kind = MatchKind::Possible;
    return result;
}

Classification MatchIndex::classify(PersonStore &store, const Incoming &incoming) const
{
    Classification result = classify(incoming.record);
    for (int number : result.matches) {
        // The record the index took: the first in record order with the number.
        std::optional<PersonRecord> stored;
        store.goFirst();
        if (store.find(F::项目编号, number))
            stored = store.readRecord();
        result.changes.push_back(stored ? differences(*stored, incoming) : std::vector<FieldChange>{});
    }
    return result;
}

std::vector<FieldChange> MatchIndex::differences(const PersonRecord &stored, const Incoming &incoming)
{
    std::vector<FieldChange> changes;
    const std::vector<FieldId> &fields = incoming.fields.empty() ? contentFields() : incoming.fields;
    for (FieldId field : fields) {
        const FieldType type = field.spec().type;
        const QVariant &value = incoming.record.value(field);
        if (isEmptyValue(type, value) || sameValue(type, stored.value(field), value))
            continue;
        changes.push_back({field, stored.value(field), value});
    }
    return changes;
}

} // namespace yw::matching
