#include "tree/TreeCommands.h"

#include "tree/ChildList.h"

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

} // namespace yw
