#include "tree/TreeCommands.h"

#include "tree/ChildList.h"

#include "pinyin/PinyinKey.h"

#include <algorithm>

namespace yw
{

std::optional<int> TreeCommands::addItem(int parent, const QString &caption, const QString &gender, bool personName)
{
    const int number = m_tree.allocateItemNumber();
    StoreTransaction tx(m_tree.store());
    bool ok;
    if (parent == -1) {
        ok = m_tree.addRecord(number, caption, gender, m_tree.allocateTopPosition());
    } else {
        const auto record = m_tree.record(parent);
        ok = record && m_tree.writeChildren(record->number, childlist::append(record->children, number)) &&
             m_tree.addRecord(number, caption, gender);
    }
    if (ok && personName && gender != Gender::Group)
        ok = m_tree.writeName(number, caption);
    if (!ok || !tx.commit())
        return std::nullopt;
    return number;
}

std::vector<int> TreeCommands::addGroups(int parent, const QStringList &names)
{
    std::vector<int> numbers;
    numbers.reserve(size_t(names.size()));
    const int first = m_tree.allocateItemNumber();
    for (int i = 0; i < names.size(); ++i)
        numbers.push_back(first + i);
    StoreTransaction tx(m_tree.store());
    const auto record = m_tree.record(parent);
    if (!record || !m_tree.writeChildren(parent, childlist::append(record->children, numbers)))
        return {};
    for (int i = 0; i < names.size(); ++i)
        if (!m_tree.addRecord(numbers[size_t(i)], names[i], Gender::Group))
            return {};
    if (!tx.commit())
        return {};
    return numbers;
}

bool TreeCommands::finishCut(bool pending)
{
    return !pending || m_tree.clearPendingCut();
}

PasteResult TreeCommands::pasteAsChild(int target, int number, bool finishCutNote)
{
    if (number == target)
        return PasteResult::SameItem;
    const auto record = m_tree.record(target);
    if (!record)
        return PasteResult::Failed;
    if (childlist::contains(record->children, number))
        return PasteResult::AlreadyChild;
    StoreTransaction tx(m_tree.store());
    if (!m_tree.writeChildren(target, childlist::append(record->children, number)) || !finishCut(finishCutNote) ||
        !tx.commit())
        return PasteResult::Failed;
    return PasteResult::Done;
}

PasteResult TreeCommands::pasteBeside(int parent, int target, bool after, int number, bool finishCutNote)
{
    if (parent == -1) {
        for (const TreeRecord &top : m_tree.topLevelRecords())
            if (top.number == number)
                return PasteResult::AlreadySibling;
        const auto targetRecord = m_tree.record(target);
        if (!targetRecord)
            return PasteResult::Failed;
        const int position = targetRecord->topPosition + (after ? 1 : 0);
        StoreTransaction tx(m_tree.store());
        if (!m_tree.openTopPosition(position) || !m_tree.setTopPosition(number, position) ||
            !finishCut(finishCutNote) || !tx.commit())
            return PasteResult::Failed;
        return PasteResult::Done;
    }
    const auto record = m_tree.record(parent);
    if (!record)
        return PasteResult::Failed;
    if (childlist::contains(record->children, number))
        return PasteResult::AlreadySibling;
    const QByteArray list = after ? childlist::insertAfter(record->children, target, number)
                                  : childlist::insertBefore(record->children, target, number);
    StoreTransaction tx(m_tree.store());
    if (!m_tree.writeChildren(parent, list) || !finishCut(finishCutNote) || !tx.commit())
        return PasteResult::Failed;
    return PasteResult::Done;
}

std::optional<QByteArray> TreeCommands::removeBranch(int parent, int number)
{
    QByteArray list;
    // The unlink and the sweep of what it left unreachable are one transaction: a process ended between them would
    // otherwise leave the branch's records in the file, unreachable.
    StoreTransaction tx(m_tree.store());
    if (parent == -1) {
        if (!m_tree.closeTopPosition(number))
            return std::nullopt;
    } else {
        const auto record = m_tree.record(parent);
        if (!record)
            return std::nullopt;
        list = childlist::remove(record->children, number);
        if (!m_tree.writeChildren(parent, list))
            return std::nullopt;
    }
    if (m_tree.sweepUnreachable() < 0 || !tx.commit())
        return std::nullopt;
    return list;
}

QString TreeCommands::lastError() const
{
    return m_tree.store().lastError();
}

std::optional<ChildOrderUndo> TreeCommands::sortChildrenByPinyin(int number)
{
    const auto record = m_tree.record(number);
    if (!record)
        return std::nullopt;
    struct Entry {
        int number;
        bool missing;
        bool person;
        bool unkeyed; // a caption with nothing to read as pinyin goes after the others
        QString key;
        QString caption;
    };
    std::vector<Entry> entries;
    for (int child : childlist::decode(record->children)) {
        const auto c = m_tree.record(child);
        if (!c) {
            entries.push_back({child, true, false, false, {}, {}});
            continue;
        }
        const QString key = pinyin::makeKey(c->caption).full();
        entries.push_back({child, false, c->gender != Gender::Group, key.isEmpty(), key, c->caption});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return std::tie(a.missing, a.person, a.unkeyed, a.key, a.caption) <
               std::tie(b.missing, b.person, b.unkeyed, b.key, b.caption);
    });
    std::vector<int> order;
    order.reserve(entries.size());
    for (const Entry &e : entries)
        order.push_back(e.number);
    ChildOrderUndo undo{number, record->children, {}};
    const QByteArray sorted = childlist::encode(order);
    if (sorted != record->children) {
        StoreTransaction tx(m_tree.store());
        if (!m_tree.writeChildren(number, sorted) || !tx.commit())
            return std::nullopt;
    }
    undo.after = m_tree.store().changeMark();
    return undo;
}

bool TreeCommands::canUndo(const ChildOrderUndo &undo) const
{
    const PersonStore::ChangeMark now = m_tree.store().changeMark();
    return undo.number >= 0 && now.epoch == undo.after.epoch && now.position == undo.after.position &&
           now.dataVersion == undo.after.dataVersion;
}

bool TreeCommands::undoSort(const ChildOrderUndo &undo)
{
    if (!canUndo(undo))
        return false;
    const auto record = m_tree.record(undo.number);
    if (!record)
        return false;
    if (record->children == undo.before)
        return true;
    StoreTransaction tx(m_tree.store());
    return m_tree.writeChildren(undo.number, undo.before) && tx.commit();
}

} // namespace yw
