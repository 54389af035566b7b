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

// A child list put in order, which can be taken back while nothing else has changed the file.
struct ChildOrderUndo {
    int number = -1;
    QByteArray before; // the stored list as it was
    PersonStore::ChangeMark after;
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

    // The child list of `number` ordered by the pinyin of the captions (pinyin::makeKey), groups before persons;
    // equal keys by caption, then as they were. Numbers without a record stay at the end in their order. One write;
    // what takes it back, or nothing on failure.
    std::optional<ChildOrderUndo> sortChildrenByPinyin(int number);
    // Whether the file is as the sort left it, so that its undo restores exactly what was there.
    bool canUndo(const ChildOrderUndo &undo) const;
    // The list as it was before the sort; false (and nothing changed) once anything else changed the file.
    bool undoSort(const ChildOrderUndo &undo);

    // The store's last error, for a message.
    QString lastError() const;

private:
    bool finishCut(bool pending);

    TreeStore &m_tree;
};

} // namespace yw
