#pragma once

#include "store/PersonStore.h"

#include <QByteArray>
#include <QVariant>

#include <utility>
#include <vector>

namespace yw::duplicates
{

// How a field is merged.
enum class FieldRule {
    Tree, // "项目编号" stays the survivor's; "顶层位置号" and "子项编号数据" take over the others' tree places
    Chosen, // one person's value is kept (the survivor's unless chosen otherwise)
    Notes,  // a free-text memo: every distinct text, each on its own line, the survivor's first
    List,   // an entry list (events, products, orders, related files, customer categories): distinct entries joined
};
FieldRule ruleOf(FieldId field);

// The value of `field` is taken from the person `from`. "出生日", "生日准确" and "显示农历" describe one birthday:
// a choice for any of them takes all three from that person.
struct FieldChoice {
    FieldId field;
    int from = 0;
};

struct MergeRequest {
    int survivor = 0;
    std::vector<int> others; // persons merged into the survivor and removed, in the order their entries are joined
    std::vector<FieldChoice> choices;
};

// A chosen field the persons do not agree on: every person's value, survivor first.
struct FieldConflict {
    FieldId field;
    std::vector<std::pair<int, QVariant>> values;
};

// What a merge changed, to put it back while the file stays open.
struct MergeUndo {
    int survivor = 0;
    PersonRecord survivorBefore;
    std::vector<PersonRecord> removed;                  // whole records, in record order
    std::vector<qint64> removedRows;                    // the row id each had, so that it goes back in its place
    std::vector<std::pair<int, QByteArray>> childLists; // parents whose child list changed: (number, list before)
    std::vector<std::pair<int, int>> topPositions;      // records moved at top level: (number, position before)
    PersonStore::ChangeMark after;                      // the change log right after the merge
    bool valid = false;
};

enum class MergeStatus {
    Done,
    Invalid,    // no other person, the survivor among the others, or a person named twice
    Missing,    // a person's record is not in the file
    Group,      // one of them is a group; groups are never merged
    CutPending, // one of the others is cut and waits to be pasted, or is the parent it was cut from
    Failed,     // the file could not be read or written: nothing changed
};

struct MergeOutcome {
    MergeStatus status = MergeStatus::Failed;
    MergeUndo undo;
};

enum class UndoStatus {
    Done,
    Nothing,     // the undo record is empty
    FileChanged, // the file was written after the merge (or reopened): nothing is put back
    Failed,      // the file could not be written: nothing changed
};

// Merges persons kept twice into one of them, the survivor. Chosen fields follow the request; notes and entry lists
// are joined; the survivor takes every tree place of the others: it is listed wherever they were listed (at their
// place in each child list, once per parent), takes a top-level position when it had none, and lists their
// children after its own. The others are removed. One transaction; item numbers are not touched, so a removed
// number is never given out again.
class PersonMerge
{
public:
    explicit PersonMerge(PersonStore &store) : m_store(store) {}

    // The chosen fields whose values differ among the persons.
    std::vector<FieldConflict> conflicts(int survivor, const std::vector<int> &others);
    // The survivor's record as the merge would write it, tree fields aside (they follow the file's tree).
    static PersonRecord mergedValues(const PersonRecord &survivor, const std::vector<PersonRecord> &others,
                                     const std::vector<FieldChoice> &choices);

    MergeOutcome merge(const MergeRequest &request);
    // Puts back what the merge changed, byte for byte, in one transaction: the survivor's whole record, every child
    // list and top-level position, and the removed records (at their row ids, so in their places in the record order,
    // under their own numbers). Refused once anything was written to the file after the merge.
    UndoStatus undo(const MergeUndo &undo);

private:
    PersonStore &m_store;
};

} // namespace yw::duplicates
