#include "duplicates/PersonMerge.h"

#include "common/TextRules.h"
#include "customer/CustomerData.h"
#include "events/EventEntry.h"
#include "files/FileRefs.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace yw::duplicates
{

namespace
{

bool isBirthday(FieldId field)
{
    return field == F::出生日 || field == F::生日准确 || field == F::显示农历;
}

bool sameValue(FieldId field, const QVariant &a, const QVariant &b)
{
    return PersonRecord::sameValue(field.spec().type, a, b);
}

// Distinct entries of the texts in order. The first non-empty text is kept as it is stored when nothing is added to
// it, so a merge that brings nothing new rewrites nothing.
template <typename Entry, typename Decode, typename Encode>
QString joinEntries(const std::vector<QString> &texts, Decode decode, Encode encode)
{
    QString base;
    QList<Entry> joined;
    bool grew = false;
    for (const QString &text : texts) {
        if (text.isEmpty())
            continue;
        if (base.isEmpty()) {
            base = text;
            joined = decode(text);
            continue;
        }
        for (const Entry &entry : decode(text))
            if (!joined.contains(entry)) {
                joined.append(entry);
                grew = true;
            }
    }
    return grew ? encode(joined) : base;
}

QString joinNotes(const std::vector<QString> &texts)
{
    QStringList distinct;
    QString first;
    for (const QString &text : texts) {
        const QString trimmed = text::trimMemoEnd(text);
        if (trimmed.isEmpty() || distinct.contains(trimmed))
            continue;
        if (distinct.isEmpty())
            first = text;
        distinct.append(trimmed);
    }
    return distinct.size() <= 1 ? first : distinct.join(QLatin1Char('\n'));
}

QString joinCategories(const std::vector<QString> &texts)
{
    QString base;
    QString joined;
    bool grew = false;
    for (const QString &text : texts) {
        if (text.isEmpty())
            continue;
        const QString digits = customer::normalizedCategories(text);
        if (base.isEmpty()) {
            base = text;
            joined = digits;
            continue;
        }
        for (const QChar digit : digits)
            if (digit.isDigit() && !customer::hasCategory(joined, digit)) {
                joined = customer::tickCategory(joined, digit);
                grew = true;
            }
    }
    return grew ? joined : base;
}

QString joinList(FieldId field, const std::vector<QString> &texts)
{
    if (field == F::当前事务 || field == F::历史事务)
        return joinEntries<EventEntry>(texts, events::decodeList, events::encodeList);
    if (field == F::需求商品 || field == F::经销商品 || field == F::供货商品)
        return joinEntries<customer::ProductEntry>(texts, customer::decodeProducts, customer::encodeProducts);
    if (field == F::未结订单 || field == F::已结订单)
        return joinEntries<customer::OrderEntry>(texts, customer::decodeOrders, customer::encodeOrders);
    if (field == F::客户类别)
        return joinCategories(texts);
    // The related-file lists, compared in their stored forms: the folder mark "⊙" stays as it is.
    return joinEntries<QString>(
        texts,
        [](const QString &memo) {
            QStringList entries = memo.split(fileref::EndMark);
            entries.removeAll(QString());
            return entries;
        },
        [](const QStringList &entries) {
            QString memo;
            for (const QString &entry : entries)
                memo += entry + fileref::EndMark;
            return memo;
        });
}

struct Row {
    int index = -1; // 0-based place in record order
    int number = 0;
    int top = 0;
    QByteArray children;
};

} // namespace

FieldRule ruleOf(FieldId field)
{
    if (field == F::项目编号 || field == F::顶层位置号 || field == F::子项编号数据)
        return FieldRule::Tree;
    if (field == F::一般备注 || field == F::个人备注 || field == F::职业备注 || field == F::对方人格个性 ||
        field == F::我的人际策略 || field == F::客户概况 || field == F::客户特点 || field == F::我的策略)
        return FieldRule::Notes;
    if (field == F::当前事务 || field == F::历史事务 || field == F::需求商品 || field == F::经销商品 ||
        field == F::供货商品 || field == F::未结订单 || field == F::已结订单 || field == F::文字资料 ||
        field == F::图片资料 || field == F::影音资料 || field == F::客户类别)
        return FieldRule::List;
    return FieldRule::Chosen;
}

PersonRecord PersonMerge::mergedValues(const PersonRecord &survivor, const std::vector<PersonRecord> &others,
                                       const std::vector<FieldChoice> &choices)
{
    auto recordOf = [&](int number) -> const PersonRecord * {
        if (survivor.integer(F::项目编号) == number)
            return &survivor;
        for (const PersonRecord &r : others)
            if (r.integer(F::项目编号) == number)
                return &r;
        return nullptr;
    };
    QHash<int, const PersonRecord *> chosen; // field index -> source record
    for (const FieldChoice &choice : choices) {
        const PersonRecord *source = recordOf(choice.from);
        if (!source || ruleOf(choice.field) != FieldRule::Chosen)
            continue;
        if (isBirthday(choice.field)) {
            for (FieldId field : {F::出生日, F::生日准确, F::显示农历})
                chosen.insert(field.index, source);
        } else {
            chosen.insert(choice.field.index, source);
        }
    }

    PersonRecord merged = survivor;
    for (int i = 0; i < PersonRecord::FieldCount; ++i) {
        const FieldId field{i};
        switch (ruleOf(field)) {
        case FieldRule::Tree:
            break;
        case FieldRule::Chosen:
            if (const PersonRecord *source = chosen.value(i))
                merged.setValue(field, source->value(field));
            break;
        case FieldRule::Notes:
        case FieldRule::List: {
            std::vector<QString> texts = {survivor.text(field)};
            for (const PersonRecord &r : others)
                texts.push_back(r.text(field));
            merged.setValue(field, ruleOf(field) == FieldRule::Notes ? joinNotes(texts) : joinList(field, texts));
            break;
        }
        }
    }
    return merged;
}

std::vector<FieldConflict> PersonMerge::conflicts(int survivor, const std::vector<int> &others)
{
    std::vector<int> numbers = {survivor};
    numbers.insert(numbers.end(), others.begin(), others.end());
    std::vector<std::pair<int, PersonRecord>> records;
    for (int number : numbers) {
        m_store.goFirst();
        if (!m_store.find(F::项目编号, number))
            return {};
        const auto r = m_store.readRecord();
        if (!r)
            return {};
        records.push_back({number, *r});
    }
    std::vector<FieldConflict> list;
    for (int i = 0; i < PersonRecord::FieldCount; ++i) {
        const FieldId field{i};
        if (ruleOf(field) != FieldRule::Chosen)
            continue;
        FieldConflict conflict{field, {}};
        bool differ = false;
        for (const auto &[number, r] : records) {
            differ = differ || !sameValue(field, r.value(field), records.front().second.value(field));
            conflict.values.push_back({number, r.value(field)});
        }
        if (differ)
            list.push_back(std::move(conflict));
    }
    return list;
}

MergeOutcome PersonMerge::merge(const MergeRequest &request)
{
    MergeOutcome outcome;
    const std::vector<int> &others = request.others;
    auto isOther = [&](int number) { return std::find(others.begin(), others.end(), number) != others.end(); };
    {
        std::vector<int> sorted = others;
        std::sort(sorted.begin(), sorted.end());
        if (others.empty() || request.survivor <= 0 || isOther(request.survivor) ||
            std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            outcome.status = MergeStatus::Invalid;
            return outcome;
        }
    }
    TreeStore tree(m_store);
    if (const auto cut = tree.pendingCut(); cut && (isOther(cut->number) || isOther(cut->formerParent))) {
        outcome.status = MergeStatus::CutPending;
        return outcome;
    }

    // One pass over the tree fields: where the persons are, who lists any of the others, and the top level.
    std::map<int, Row> persons; // the first record of each number taking part
    std::vector<Row> parents;   // records (not taking part) whose child list names one of the others
    std::vector<Row> tops;      // every record with a top-level position
    bool anyGroup = false;
    int index = 0;
    const bool scanned = m_store.scan({F::项目编号, F::性别, F::顶层位置号, F::子项编号数据}, [&](const ScanRow &row) {
        const Row r{index++, row.integer(0), row.integer(2), row.bytes(3)};
        const bool takesPart = r.number == request.survivor || isOther(r.number);
        if (takesPart && !persons.count(r.number)) {
            persons.emplace(r.number, r);
            anyGroup = anyGroup || row.text(1) == Gender::Group;
        } else if (!takesPart) {
            for (int other : others)
                if (childlist::contains(r.children, other)) {
                    parents.push_back(r);
                    break;
                }
        }
        if (r.top > 0)
            tops.push_back(r);
        return true;
    });
    if (!scanned)
        return outcome;
    if (persons.size() != others.size() + 1) {
        outcome.status = MergeStatus::Missing;
        return outcome;
    }
    if (anyGroup) {
        outcome.status = MergeStatus::Group;
        return outcome;
    }

    MergeUndo undo;
    undo.survivor = request.survivor;
    const Row &survivorRow = persons.at(request.survivor);
    auto readAt = [&](const Row &r) -> std::optional<PersonRecord> {
        return m_store.goTo(r.index + 1) ? m_store.readRecord() : std::nullopt;
    };
    const auto survivorRecord = readAt(survivorRow);
    if (!survivorRecord)
        return outcome;
    undo.survivorBefore = *survivorRecord;
    std::vector<PersonRecord> otherRecords;
    for (int number : others) {
        const auto r = readAt(persons.at(number));
        if (!r)
            return outcome;
        otherRecords.push_back(*r);
    }

    PersonRecord merged = mergedValues(*survivorRecord, otherRecords, request.choices);

    // The survivor's children: its own (without the others, which become itself), then the others' children it did
    // not list yet.
    std::vector<int> children;
    for (int child : childlist::decode(survivorRow.children))
        if (!isOther(child))
            children.push_back(child);
    for (int number : others)
        for (int child : childlist::decode(persons.at(number).children))
            if (child != request.survivor && !isOther(child) &&
                std::find(children.begin(), children.end(), child) == children.end())
                children.push_back(child);
    const QByteArray survivorChildren =
        children == childlist::decode(survivorRow.children) ? survivorRow.children : childlist::encode(children);
    merged.setValue(F::子项编号数据, survivorChildren);

    // Every other parent lists the survivor where it listed one of the others, once: the first entry stays.
    std::vector<std::pair<const Row *, QByteArray>> newLists;
    for (const Row &parent : parents) {
        std::vector<int> entries;
        bool listed = false;
        for (int child : childlist::decode(parent.children)) {
            if (isOther(child) || child == request.survivor) {
                if (listed)
                    continue;
                listed = true;
                child = request.survivor;
            }
            entries.push_back(child);
        }
        newLists.push_back({&parent, childlist::encode(entries)});
    }

    // The top level: the survivor takes the first position of the others when it had none; the others' remaining
    // positions close, those above moving down, highest first so that lower positions stay put.
    std::map<int, int> positions; // record index -> position, for every top-level record that stays
    for (const Row &r : tops)
        if (!isOther(r.number) || persons.at(r.number).index != r.index)
            positions[r.index] = r.top;
    std::vector<const Row *> closing;
    for (int number : others)
        if (persons.at(number).top > 0)
            closing.push_back(&persons.at(number));
    std::sort(closing.begin(), closing.end(), [](const Row *a, const Row *b) { return a->top < b->top; });
    if (survivorRow.top == 0 && !closing.empty()) {
        positions[survivorRow.index] = closing.front()->top;
        closing.erase(closing.begin());
    }
    std::reverse(closing.begin(), closing.end());
    for (const Row *gone : closing)
        for (auto &[recordIndex, position] : positions)
            if (position > gone->top)
                --position;
    if (positions.count(survivorRow.index))
        merged.setValue(F::顶层位置号, positions.at(survivorRow.index));

    StoreTransaction tx(m_store);
    for (const auto &[parent, list] : newLists) {
        if (list == parent->children)
            continue;
        if (!m_store.goTo(parent->index + 1) || !m_store.write(F::子项编号数据, list))
            return outcome;
        undo.childLists.push_back({parent->number, parent->children});
    }
    for (const Row &r : tops) {
        const auto moved = positions.find(r.index);
        if (moved == positions.end() || moved->second == r.top || r.index == survivorRow.index)
            continue;
        if (!m_store.goTo(r.index + 1) || !m_store.write(F::顶层位置号, moved->second))
            return outcome;
        undo.topPositions.push_back({r.number, r.top});
    }
    std::vector<std::pair<QString, QVariant>> values;
    for (int i = 0; i < PersonRecord::FieldCount; ++i)
        if (!sameValue(FieldId{i}, merged.value(i), survivorRecord->value(i)))
            values.emplace_back(FieldId{i}.name(), merged.value(i));
    if (!m_store.goTo(survivorRow.index + 1) || !m_store.write(values))
        return outcome;
    std::map<int, qint64> rowOf;
    for (int number : others) {
        if (!m_store.goTo(persons.at(number).index + 1))
            return outcome;
        rowOf[number] = m_store.currentRowId();
        if (!m_store.markDeleted())
            return outcome;
    }
    if (!m_store.purgeDeleted() || !tx.commit())
        return outcome;

    // The removed records in record order, with the row ids they go back to.
    std::vector<std::pair<qint64, PersonRecord>> removed;
    for (size_t i = 0; i < others.size(); ++i)
        removed.push_back({rowOf[others[i]], otherRecords[i]});
    std::sort(removed.begin(), removed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[row, record] : removed) {
        undo.removedRows.push_back(row);
        undo.removed.push_back(std::move(record));
    }
    undo.after = m_store.changeMark();
    undo.valid = true;
    outcome.status = MergeStatus::Done;
    outcome.undo = std::move(undo);
    return outcome;
}

UndoStatus PersonMerge::undo(const MergeUndo &undo)
{
    if (!undo.valid)
        return UndoStatus::Nothing;
    std::vector<qint64> rows;
    if (!m_store.changesSince(undo.after, &rows) || !rows.empty())
        return UndoStatus::FileChanged;

    auto findFirst = [this](int number) {
        m_store.goFirst();
        return m_store.find(F::项目编号, number);
    };
    StoreTransaction tx(m_store);
    for (const auto &[number, list] : undo.childLists)
        if (!findFirst(number) || !m_store.write(F::子项编号数据, list))
            return UndoStatus::Failed;
    for (const auto &[number, position] : undo.topPositions)
        if (!findFirst(number) || !m_store.write(F::顶层位置号, position))
            return UndoStatus::Failed;
    std::vector<std::pair<QString, QVariant>> values;
    values.reserve(PersonRecord::FieldCount);
    for (int i = 0; i < PersonRecord::FieldCount; ++i)
        values.emplace_back(FieldId{i}.name(), undo.survivorBefore.value(i));
    if (!findFirst(undo.survivor) || !m_store.write(values))
        return UndoStatus::Failed;
    for (size_t i = 0; i < undo.removed.size(); ++i) {
        const bool placed = i < undo.removedRows.size() ? m_store.restoreRecord(undo.removedRows[i], undo.removed[i])
                                                        : m_store.appendRecord(undo.removed[i]);
        if (!placed)
            return UndoStatus::Failed;
    }
    return tx.commit() ? UndoStatus::Done : UndoStatus::Failed;
}

} // namespace yw::duplicates
