#include "matching/MatchIndex.h"

#include "store/PersonStore.h"

#include <algorithm>

namespace yw::matching
{

namespace
{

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
    m_links.clear();
    m_numbers.clear();
    m_slotOf.clear();
}

void MatchIndex::link(Chains &chains, const QString &key, int slot)
{
    const int added = int(m_links.size());
    m_links.push_back({slot, -1});
    auto found = chains.find(key);
    if (found == chains.end()) {
        chains.insert(key, {added, added});
        return;
    }
    m_links[size_t(found->second)].next = added;
    found->second = added;
}

std::vector<int> MatchIndex::slotsOf(const Chains &chains, const QString &key) const
{
    std::vector<int> slots;
    const auto found = chains.constFind(key);
    if (found == chains.constEnd())
        return slots;
    for (int l = found->first; l >= 0; l = m_links[size_t(l)].next)
        slots.push_back(m_links[size_t(l)].slot);
    return slots;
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
    const qsizetype expected = qMax(0, store.recordCount());
    m_byName.reserve(expected);
    m_byPhone.reserve(expected);
    m_byEmail.reserve(expected);
    m_links.reserve(size_t(expected) * 3);
    m_numbers.reserve(size_t(expected));
    m_slotOf.reserve(expected);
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
    if (number <= 0 || keys.name.isEmpty() || m_slotOf.contains(number))
        return;
    const int slot = int(m_numbers.size());
    m_numbers.push_back(number);
    m_slotOf.insert(number, slot);
    link(m_byName, keys.name, slot);
    // Keys are distinct within a person (keysOf and build see to it), so a chain never holds a slot twice.
    for (const QString &phone : keys.phones)
        link(m_byPhone, phone, slot);
    for (const QString &email : keys.emails)
        link(m_byEmail, email, slot);
}

Classification MatchIndex::classify(const PersonRecord &incoming) const
{
    Classification result;
    const PersonKeys keys = keysOf(incoming);
    if (keys.name.isEmpty())
        return result;
    const std::vector<int> sameName = slotsOf(m_byName, keys.name);
    if (sameName.empty())
        return result;

    std::vector<int> matched;
    auto collect = [&](const Chains &chains, const QStringList &values) {
        for (const QString &value : values)
            for (int slot : slotsOf(chains, value))
                if (contains(sameName, slot) && !contains(matched, slot))
                    matched.push_back(slot);
    };
    collect(m_byPhone, keys.phones);
    collect(m_byEmail, keys.emails);
    std::sort(matched.begin(), matched.end());
    for (int slot : matched)
        result.matches.push_back(m_numbers[size_t(slot)]);
    for (int slot : sameName)
        if (!contains(matched, slot))
            result.possible.push_back(m_numbers[size_t(slot)]);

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
        if (isEmptyValue(type, value) || PersonRecord::sameValue(type, stored.value(field), value))
            continue;
        changes.push_back({field, stored.value(field), value});
    }
    return changes;
}

} // namespace yw::matching
