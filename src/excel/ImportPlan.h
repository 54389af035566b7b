#pragma once

#include "excel/ExcelImport.h"
#include "matching/MatchIndex.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace yw
{

class PersonStore;

// What an import does with each person of its file, chosen before anything is written. Every incoming person is
// classified against the database (matching::MatchIndex): new, matching (same name and a shared phone or address)
// or possibly matching (same name only). Each is then added as a new person, used to update an existing one, or
// skipped; an update either fills only the fields the existing person leaves empty, or lets the file's values win.
// The plan holds the choices; apply() writes them in one transaction.
//
// What an update may touch: only the fields the file supplies, and of those only the values it gives. An empty cell
// supplies nothing (it never clears a stored value), "未知" is no gender, and "姓名" is never changed (the name is
// what matched, and the tree's caption follows it). Item number, tree places, events, products, orders, related files
// and the evaluation are never part of an import. A multi-line note ("一般备注", "个人备注", "职业备注") is not
// overwritten even when the file's values win: the incoming text is added after the stored one on a line of its own,
// unless the stored note already holds it.
namespace importplan
{

enum class Action { Add, Update, Skip };
enum class UpdateMode { FillEmpty, IncomingWins };

// Persons offered as the target of one update, at most; a name shared by more is listed with these first (record
// order) and the number left out, so that a file of common names cannot take the machine's memory.
inline constexpr int MaxCandidates = 20;

// An existing person an incoming one may update.
struct Candidate {
    int number = 0;
    QString description; // "编号12：13800000001，zhang@example.com，甲公司" (values as stored)
};

// One incoming person and the choice made for it.
struct Entry {
    int row = 0; // index into Plan::rows(), file order
    matching::MatchKind kind = matching::MatchKind::New;
    std::vector<Candidate> candidates; // the matches, or the persons of the same name
    int moreCandidates = 0;            // beyond those listed
    Action action = Action::Add;
    UpdateMode mode = UpdateMode::FillEmpty;
    int target = -1; // index into candidates; -1 while none is chosen
};

// The values a row supplies, by field, in schema order: every mapped field with a non-empty text, "性别" unless it
// is "未知", "出生日" and "生日准确" when a birthday was read (the latter only when the source marks it exact), "头像"
// when the file has a picture. "姓名" is not among them.
std::vector<std::pair<FieldId, QVariant>> suppliedValues(const excelimport::ImportRow &row);

// The supplied values that differ from the stored record: stored → incoming. A note that already holds the incoming
// text does not differ. "生日准确" differs only with the birthday, or when the same birthday arrives marked exact.
std::vector<matching::FieldChange> differences(const PersonRecord &stored, const excelimport::ImportRow &row);

// Which differences an update in the mode writes, each with the value written (a note joined as described above).
// "只填空白字段" writes a field whose stored value is empty ("未知" counts as an empty gender, "否" as an empty logical
// value); "以导入值为准" writes them all. "生日准确" goes with the birthday: it is written when "出生日" is, or when
// the birthday was already the same.
std::vector<matching::FieldChange> writesOf(const std::vector<matching::FieldChange> &differences, UpdateMode mode);

// Whether a stored value counts as empty for "只填空白字段".
bool isBlank(FieldId field, const QVariant &value);

// A value as one line of a table cell or the details: "（空）", "是"/"否", "（图片）", line breaks shown as "↵",
// cut after `limit` characters.
QString valueText(const QVariant &value, int limit = 200);

class Plan
{
public:
    enum class BuildStatus { Ready, Cancelled, Failed };

    // Classifies every row against the persons of the store, reads what the preview shows of the persons they may
    // update, and sets the usual choices: a new person is added; a matching one updates its (first) match, filling
    // only empty fields; a possible match is added as a new person, since a namesake is as likely someone else and
    // adding overwrites nothing (the two can be merged later with "查找重复人员"). The store is read, never written.
    // The progress callback hears (rows done, rows) now and then; a set cancel flag ends the build with Cancelled.
    BuildStatus build(PersonStore &store, std::vector<excelimport::ImportRow> rows,
                      const std::function<void(int, int)> &progress = {}, const std::atomic<bool> *cancel = nullptr);
    // Why the build failed, in the user's words.
    const QString &error() const { return m_error; }

    const std::vector<excelimport::ImportRow> &rows() const { return m_rows; }
    int size() const { return int(m_entries.size()); }
    const Entry &entry(int index) const { return m_entries[size_t(index)]; }
    // The entries of one group, in file order.
    const std::vector<int> &group(matching::MatchKind kind) const;

    // Per entry. An update of a new person, and a target outside the candidates, are refused (false).
    bool setAction(int index, Action action);
    void setMode(int index, UpdateMode mode);
    bool setTarget(int index, int candidate);
    // For every entry of a group at once. An update is set only on entries that have a candidate; an entry with
    // several candidates and none chosen keeps waiting for the user's pick.
    void setGroupAction(matching::MatchKind kind, Action action);
    void setGroupMode(matching::MatchKind kind, UpdateMode mode);

    // Entries chosen for an update whose target is not chosen yet: how many, and the first (-1 for none).
    int unresolvedCount() const;
    int firstUnresolved() const;

    // The differences between an entry's incoming person and one of its candidates (its target by default); empty
    // for a new person or no target.
    std::vector<matching::FieldChange> differencesOf(int index, int candidate = -1) const;
    // What the entry's update would write to its target as the file stands now.
    std::vector<matching::FieldChange> writesOf(int index) const;
    // What the choices would do: updates with nothing to write count as unchanged, unresolved ones as updates.
    excelimport::ImportCounts planned() const;

private:
    PersonRecord storedRecord(int number) const;

    std::vector<excelimport::ImportRow> m_rows;
    std::vector<Entry> m_entries;
    std::vector<int> m_groups[3];
    // The candidates' stored values of the fields the rows supply (m_columns), read in one scan.
    std::vector<FieldId> m_columns;
    QHash<int, std::vector<QVariant>> m_stored;
    // Per entry and mode: how many fields its update writes (-1 until counted).
    mutable std::vector<std::array<int, 2>> m_writeCounts;
    QString m_error;
};

// What apply() did.
struct Outcome {
    bool ok = false;
    bool cancelled = false; // nothing was written because the cancel flag was set
    QString error;          // why nothing was written
    excelimport::ImportCounts counts;
    std::vector<excelimport::ImportedPerson> added;
    // Updated persons whose gender the update wrote, for the tree's images: (number, gender).
    std::vector<std::pair<int, QString>> genders;
    std::vector<int> updated; // every person written to, in plan order
};

// Writes the plan in one transaction: the updates first (each computed from the record as it stands then, so that
// two rows updating one person both count), then the added persons as excelimport::writeRows adds them (numbers
// never reused, under the parent or at the top level). An unresolved update, a target no longer in the file, or any
// failed write rolls everything back. The progress callback hears (persons done, persons) now and then; a cancel
// flag set by then rolls the transaction back.
Outcome apply(PersonStore &store, const Plan &plan, std::optional<int> parent,
              const std::function<void(int, int)> &progress = {}, const std::atomic<bool> *cancel = nullptr);

} // namespace importplan

} // namespace yw
