#pragma once

#include "tree/TreeStore.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

namespace yw
{

// Why a paste did not happen.
enum class PasteResult {
    Done,
    SameItem,       // the pasted item is the target itself
    AlreadyChild,   // the target already lists the pasted item as a child
    AlreadySibling, // the target's parent (or the top level) already lists it
    Failed,         // a record was missing or the file could not be written: nothing changed
};

// What the tree editor does to the file: each command is one transaction that either happens whole or leaves the
// file as it was. The tree widget follows afterwards; nothing here knows of it. Parents are item numbers, -1 for
// the top level.
class TreeCommands
{
public:
    explicit TreeCommands(TreeStore &tree) : m_tree(tree) {}

    // A new item under the parent (at the end of its list, or the last top-level position). A person named in the
    // tree (personName true) starts with that name as "姓名". The new item's number; nothing on failure.
    std::optional<int> addItem(int parent, const QString &caption, const QString &gender, bool personName);
    // One group per name at the end of the parent's list; their numbers, or none on failure.
    std::vector<int> addGroups(int parent, const QStringList &names);

    // The item `number` pasted as the last child of `target`. With finishCut the note of a pending cut is cleared
    // in the same transaction.
    PasteResult pasteAsChild(int target, int number, bool finishCut);
    // The item `number` pasted before or after `target`, at its level (`parent` is target's parent).
    PasteResult pasteBeside(int parent, int target, bool after, int number, bool finishCut);

    // Unlinks `number` from `parent` and removes whatever that left unreachable. The parent's child list as it is
    // afterwards (empty for the top level); nothing on failure.
    std::optional<QByteArray> removeBranch(int parent, int number);

    // The store's last error, for a message.
    QString lastError() const;

private:
    bool finishCut(bool pending);

    TreeStore &m_tree;
};

} // namespace yw
