#pragma once

#include "store/PersonStore.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace yw
{

// The tree fields of one record.
struct TreeRecord {
    int number = 0;
    QString caption;
    QString gender;
    QByteArray children;
    int topPosition = 0;

    bool isGroup() const { return gender == Gender::Group; }
    bool hasChildren() const { return children.size() >= 4; }
};

// Where a cut item came from: its parent's number (-1 for a top-level item) and its 1-based position in the
// parent's child list, or its former top-level position.
struct PendingCut {
    int number = 0;
    int formerParent = -1;
    int formerPosition = 0;
};

// Where a restored item went back to, for the tree to follow.
struct RestoredCut {
    bool restored = false;
    int topPosition = 0;  // a top-level item: its position now
    int beforeNumber = 0; // a child: the sibling it was put before; 0 when it was appended
};

// What removing one listing would take with it: the persons and groups that nothing else reaches any more.
struct BranchLoss {
    bool known = false; // false when the records could not be read
    int persons = 0;
    int groups = 0;
};

// The relationship tree as it is encoded in the records: "项目编号", "顶层位置号", "子项编号数据", "项目名称" and
// "性别". Every operation here changes the store only; the tree widget follows with the instance update rules.
// Records are found the way FindRecord finds them, so the store's current record moves.
class TreeStore
{
public:
    explicit TreeStore(PersonStore &store) : m_store(store) {}

    PersonStore &store() const { return m_store; }

    // One more than the largest number ever given to a record of this file, so that a number is never reused: a
    // number held anywhere after its record was removed can never reach another person. The highest number is
    // kept in the file's notes and raised by addRecord in the same transaction as the record.
    int allocateItemNumber() const;
    int allocateTopPosition() const; // the largest top-level position plus 1
    int maxTopPosition() const;
    // The number of the record at a top-level position; 0 when none holds it.
    int numberAtTopPosition(int position);
    // The highest number ever given to a record of this file (0 for a file that never recorded one).
    int highestNumber() const;
    // Records that numbers up to this one have been handed out; for records added other than through addRecord,
    // in the same transaction as they are.
    bool raiseHighestNumber(int number);

    std::optional<TreeRecord> record(int number);
    // The records shown at top level, in position order: for each position from 1 to the largest, the first
    // record in record order that holds it; positions nobody holds are skipped.
    std::vector<TreeRecord> topLevelRecords();

    bool writeChildren(int number, const QByteArray &list);
    bool writeCaption(int number, const QString &caption);
    bool writeGender(int number, const QString &gender);
    bool writeName(int number, const QString &name); // "姓名", which the pages own
    // Appends a record with just these tree fields (topPosition 0 for a record that is not top-level), and raises
    // the file's highest number to it.
    bool addRecord(int number, const QString &caption, const QString &gender, int topPosition = 0);
    // Makes room at a top-level position: every record holding it or a higher one moves up by one.
    bool openTopPosition(int position);
    // Takes a record out of the top level; the records above it move down by one.
    bool closeTopPosition(int number);
    bool setTopPosition(int number, int position);

    // A cut, recorded in the file in the same transaction as the unlink, so that a program that dies with the
    // cut pending finds it and puts it back the next time the file is opened.
    std::optional<PendingCut> cutTopLevel(int number);
    std::optional<PendingCut> cutChild(int parent, int number);
    std::optional<PendingCut> pendingCut() const;
    bool clearPendingCut();
    // Puts the item back where it was cut from and forgets the cut.
    RestoredCut restoreCut(const PendingCut &cut);
    // Restores the cut recorded in the file, if any (at opening, after a crash).
    RestoredCut restoreRecordedCut();

    // Removes every record that cannot be reached from the top level through the child lists, and every later
    // record that repeats the number of a reachable one. Returns the number of records removed, -1 on failure.
    int sweepUnreachable();
    // What unlinking `number` from `parent` (-1: closing its top-level position) and sweeping would remove, the
    // item itself included; records still reached another way are not counted. Writes nothing.
    BranchLoss lossOfUnlink(int parent, int number);

private:
    bool write(int number, const QString &field, const QVariant &value);

    PersonStore &m_store;
};

} // namespace yw
