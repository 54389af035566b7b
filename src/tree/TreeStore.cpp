#include "tree/TreeStore.h"

#include "tree/ChildList.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>

namespace yw
{

namespace
{

const QString PendingCutNote = QStringLiteral("pending_cut");
const QString HighestNumberNote = QStringLiteral("highest_number");

TreeRecord currentTreeRecord(PersonStore &store)
{
    TreeRecord r;
    r.number = store.read(F::项目编号).toInt();
    r.caption = store.read(F::项目名称).toString();
    r.gender = store.read(F::性别).toString();
    r.children = store.read(F::子项编号数据).toByteArray();
    r.topPosition = store.read(F::顶层位置号).toInt();
    return r;
}

// The first record in record order that holds the top-level position.
bool findTopPosition(PersonStore &store, int position)
{
    store.goFirst();
    return store.find(F::顶层位置号, position);
}

} // namespace

int TreeStore::allocateItemNumber() const
{
    return std::max(int(m_store.maximum(F::项目编号)), highestNumber()) + 1;
}

int TreeStore::highestNumber() const
{
    return m_store.readNote(HighestNumberNote).toInt();
}

bool TreeStore::raiseHighestNumber(int number)
{
    return number <= highestNumber() || m_store.writeNote(HighestNumberNote, QString::number(number));
}

int TreeStore::allocateTopPosition() const
{
    return maxTopPosition() + 1;
}

int TreeStore::maxTopPosition() const
{
    return int(m_store.maximum(F::顶层位置号));
}

int TreeStore::numberAtTopPosition(int position)
{
    m_store.goFirst();
    if (position <= 0 || !m_store.find(F::顶层位置号, position))
        return 0;
    return m_store.read(F::项目编号).toInt();
}

std::optional<TreeRecord> TreeStore::record(int number)
{
    if (!m_store.findRecord(number))
        return std::nullopt;
    return currentTreeRecord(m_store);
}

std::vector<TreeRecord> TreeStore::topLevelRecords()
{
    std::vector<TreeRecord> records;
    for (int p = 1, last = maxTopPosition(); p <= last; ++p)
        if (findTopPosition(m_store, p))
            records.push_back(currentTreeRecord(m_store));
    return records;
}

bool TreeStore::write(int number, const QString &field, const QVariant &value)
{
    return m_store.findRecord(number) && m_store.write(field, value);
}

bool TreeStore::writeChildren(int number, const QByteArray &list)
{
    return write(number, F::子项编号数据, list);
}

bool TreeStore::writeCaption(int number, const QString &caption)
{
    return write(number, F::项目名称, caption);
}

bool TreeStore::writeGender(int number, const QString &gender)
{
    return write(number, F::性别, gender);
}

bool TreeStore::writeName(int number, const QString &name)
{
    return write(number, F::姓名, name);
}

bool TreeStore::addRecord(int number, const QString &caption, const QString &gender, int topPosition)
{
    std::vector<std::pair<QString, QVariant>> values = {
        {F::项目编号, number}, {F::项目名称, caption}, {F::性别, gender}};
    if (topPosition > 0)
        values.emplace_back(F::顶层位置号, topPosition);
    StoreTransaction tx(m_store);
    if (!m_store.addBlankRecord() || !m_store.write(values))
        return false;
    return raiseHighestNumber(number) && tx.commit();
}

bool TreeStore::openTopPosition(int position)
{
    StoreTransaction tx(m_store);
    for (int p = maxTopPosition(); p >= position; --p)
        if (findTopPosition(m_store, p) && !m_store.write(F::顶层位置号, p + 1))
            return false;
    return tx.commit();
}

bool TreeStore::closeTopPosition(int number)
{
    if (!m_store.findRecord(number))
        return false;
    const int position = m_store.read(F::顶层位置号).toInt();
    StoreTransaction tx(m_store);
    if (!m_store.write(F::顶层位置号, 0))
        return false;
    if (position > 0) {
        for (int p = position + 1, last = maxTopPosition(); p <= last; ++p)
            if (findTopPosition(m_store, p) && !m_store.write(F::顶层位置号, p - 1))
                return false;
    }
    return tx.commit();
}

bool TreeStore::setTopPosition(int number, int position)
{
    return write(number, F::顶层位置号, position);
}

std::optional<PendingCut> TreeStore::cutTopLevel(int number)
{
    if (!m_store.findRecord(number))
        return std::nullopt;
    const PendingCut cut{number, -1, m_store.read(F::顶层位置号).toInt()};
    StoreTransaction tx(m_store);
    if (!closeTopPosition(number) ||
        !m_store.writeNote(PendingCutNote,
                           QStringLiteral("%1 %2 %3").arg(cut.number).arg(cut.formerParent).arg(cut.formerPosition)) ||
        !tx.commit())
        return std::nullopt;
    return cut;
}

std::optional<PendingCut> TreeStore::cutChild(int parent, int number)
{
    if (!m_store.findRecord(parent))
        return std::nullopt;
    const QByteArray list = m_store.read(F::子项编号数据).toByteArray();
    const PendingCut cut{number, parent, childlist::positionOf(list, number)};
    if (cut.formerPosition == 0)
        return std::nullopt;
    StoreTransaction tx(m_store);
    if (!m_store.write(F::子项编号数据, childlist::remove(list, number)) ||
        !m_store.writeNote(PendingCutNote,
                           QStringLiteral("%1 %2 %3").arg(cut.number).arg(cut.formerParent).arg(cut.formerPosition)) ||
        !tx.commit())
        return std::nullopt;
    return cut;
}

std::optional<PendingCut> TreeStore::pendingCut() const
{
    const QStringList parts = m_store.readNote(PendingCutNote).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    return PendingCut{parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
}

bool TreeStore::clearPendingCut()
{
    return m_store.writeNote(PendingCutNote, QString());
}

RestoredCut TreeStore::restoreCut(const PendingCut &cut)
{
    RestoredCut result;
    StoreTransaction tx(m_store);
    if (cut.formerParent == -1) {
        const int last = maxTopPosition();
        int position = cut.formerPosition;
        if (position < 1 || last < position)
            position = last + 1;
        else if (!openTopPosition(position))
            return {};
        if (!setTopPosition(cut.number, position))
            return {};
        result.topPosition = position;
        result.restored = true;
    } else if (m_store.findRecord(cut.formerParent)) {
        // A parent that has gone restores nothing.
        const QByteArray list = m_store.read(F::子项编号数据).toByteArray();
        const std::vector<int> entries = childlist::decode(list);
        if (cut.formerPosition >= 1 && int(entries.size()) >= cut.formerPosition)
            result.beforeNumber = entries[size_t(cut.formerPosition - 1)];
        if (!m_store.write(F::子项编号数据, childlist::insertAt(list, cut.formerPosition, cut.number)))
            return {};
        result.restored = true;
    }
    if (!clearPendingCut() || !tx.commit())
        return {};
    return result;
}

RestoredCut TreeStore::restoreRecordedCut()
{
    const auto cut = pendingCut();
    return cut ? restoreCut(*cut) : RestoredCut{};
}

namespace
{

// The tree fields a reachability walk needs, one entry per record in record order.
struct WalkRow {
    int number;
    int top;
    QByteArray children;
    bool group;
};

// Which entries of `rows` are reachable from the top level. A number stands for the first record that carries
// it, and so does a top-level position. The listing of `skipChild` under `skipParent` (or, for skipParent -1, its
// top-level position) is left out, as though it had been unlinked already.
std::vector<bool> reachableRows(const std::vector<WalkRow> &rows, int skipParent = 0, int skipChild = 0)
{
    QHash<int, int> firstWithNumber;
    QHash<int, int> firstAtPosition;
    int lastPosition = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        firstWithNumber.insert(rows[size_t(i)].number, firstWithNumber.value(rows[size_t(i)].number, i));
        if (rows[size_t(i)].top > 0) {
            firstAtPosition.insert(rows[size_t(i)].top, firstAtPosition.value(rows[size_t(i)].top, i));
            lastPosition = std::max(lastPosition, rows[size_t(i)].top);
        }
    }
    QSet<int> reachable;
    std::deque<int> queue;
    for (int p = 1; p <= lastPosition; ++p) {
        const auto it = firstAtPosition.constFind(p);
        if (it == firstAtPosition.cend())
            continue;
        const int number = rows[size_t(*it)].number;
        if (skipParent == -1 && number == skipChild)
            continue;
        if (!reachable.contains(number)) {
            reachable.insert(number);
            queue.push_back(number);
        }
    }
    // Each number is followed once, so cycles in the child lists end.
    while (!queue.empty()) {
        const int number = queue.front();
        queue.pop_front();
        const auto it = firstWithNumber.constFind(number);
        if (it == firstWithNumber.cend())
            continue;
        for (int child : childlist::decode(rows[size_t(*it)].children)) {
            if (number == skipParent && child == skipChild)
                continue;
            if (!reachable.contains(child)) {
                reachable.insert(child);
                queue.push_back(child);
            }
        }
    }
    // Only the first record with a number is reached through it; later copies count as unreachable.
    std::vector<bool> result(rows.size(), false);
    for (size_t i = 0; i < rows.size(); ++i)
        result[i] = reachable.remove(rows[i].number);
    return result;
}

bool readWalkRows(PersonStore &store, std::vector<WalkRow> &rows)
{
    rows.clear();
    rows.reserve(size_t(store.recordCount()));
    return store.scan({F::项目编号, F::顶层位置号, F::子项编号数据, F::性别}, [&](const ScanRow &r) {
        rows.push_back({r.integer(0), r.integer(1), r.bytes(2), r.text(3) == Gender::Group});
        return true;
    });
}

} // namespace

BranchLoss TreeStore::lossOfUnlink(int parent, int number)
{
    BranchLoss loss;
    std::vector<WalkRow> rows;
    if (!readWalkRows(m_store, rows))
        return loss;
    const std::vector<bool> before = reachableRows(rows);
    const std::vector<bool> after = reachableRows(rows, parent, number);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!before[i] || after[i])
            continue;
        if (rows[i].group)
            ++loss.groups;
        else
            ++loss.persons;
    }
    loss.known = true;
    return loss;
}

int TreeStore::sweepUnreachable()
{
    std::vector<WalkRow> rows;
    if (!readWalkRows(m_store, rows))
        return -1;
    const std::vector<bool> reachable = reachableRows(rows);

    int removed = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (reachable[size_t(i)])
            continue;
        if (!m_store.goTo(i + 1) || !m_store.markDeleted())
            return -1;
        ++removed;
    }
    if (removed && !m_store.purgeDeleted())
        return -1;
    return removed;
}

} // namespace yw
