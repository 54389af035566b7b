#include "excel/ImportPlan.h"

#include "common/TextRules.h"
#include "store/PersonStore.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>

namespace yw::importplan
{

using matching::FieldChange;
using matching::MatchKind;

namespace
{

bool isNote(FieldId field)
{
    return field.spec().type == FieldType::Memo;
}

bool byField(const FieldChange &a, const FieldChange &b)
{
    return a.field.index < b.field.index;
}

const FieldChange *changeOf(const std::vector<FieldChange> &changes, FieldId field)
{
    const auto found =
        std::find_if(changes.begin(), changes.end(), [field](const FieldChange &c) { return c.field == field; });
    return found == changes.end() ? nullptr : &*found;
}

// A picture is compared by its digest in the preview, so that the candidates' portraits need not be kept in memory.
QByteArray pictureDigest(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QByteArray()
                           : QByteArrayLiteral("sha1:") + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QVariant scanValue(const ScanRow &row, int column, FieldId field)
{
    switch (field.spec().type) {
    case FieldType::Integer:
        return row.integer(column);
    case FieldType::Logical:
        return row.logical(column);
    case FieldType::Bytes:
        return field == F::头像 ? QVariant(pictureDigest(row.bytes(column))) : QVariant(row.bytes(column));
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    return row.text(column);
}

// What the preview says of an existing person, to tell namesakes apart: its number, phones, addresses and unit.
QString describe(int number, const QStringList &values)
{
    QStringList shown;
    for (const QString &value : values) {
        const QString line = text::trimLine(value);
        if (!line.isEmpty() && !shown.contains(line))
            shown.append(line);
        if (shown.size() == 4)
            break;
    }
    if (shown.isEmpty())
        return QStringLiteral("编号%1：没有电话、电邮和单位").arg(number);
    return QStringLiteral("编号%1：%2").arg(number).arg(shown.join(QStringLiteral("，")));
}

} // namespace

std::vector<std::pair<FieldId, QVariant>> suppliedValues(const excelimport::ImportRow &row)
{
    std::vector<std::pair<FieldId, QVariant>> values;
    // A gender other than the two a person can have supplies nothing; above all it never makes a person a group.
    if (row.gender == Gender::Male || row.gender == Gender::Female)
        values.emplace_back(F::性别, row.gender);
    if (!row.birthday.isEmpty()) {
        values.emplace_back(F::出生日, row.birthday);
        if (row.birthdayExact)
            values.emplace_back(F::生日准确, true);
    }
    if (!row.portrait.isEmpty())
        values.emplace_back(F::头像, row.portrait);
    for (const auto &[name, text] : row.fields) {
        const int index = PersonRecord::indexOf(name);
        if (index < 0 || text.trimmed().isEmpty())
            continue;
        const FieldId field{index};
        if (field == F::姓名 || field == F::性别 || field.spec().owner != FieldOwner::Pages)
            continue;
        // A field named twice keeps its last value, as a write of both would.
        const auto earlier =
            std::find_if(values.begin(), values.end(), [&](const auto &v) { return v.first == field; });
        if (earlier != values.end())
            earlier->second = text;
        else
            values.emplace_back(field, text);
    }
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first.index < b.first.index; });
    return values;
}

bool isBlank(FieldId field, const QVariant &value)
{
    switch (field.spec().type) {
    case FieldType::Text:
    case FieldType::Memo:
        return value.toString().trimmed().isEmpty() || (field == F::性别 && value.toString() == Gender::Unknown);
    case FieldType::Bytes:
        return value.toByteArray().isEmpty();
    case FieldType::Logical:
        return !value.toBool();
    case FieldType::Integer:
        return value.toInt() == 0;
    }
    return false;
}

std::vector<FieldChange> differences(const PersonRecord &stored, const excelimport::ImportRow &row)
{
    std::vector<FieldChange> changes;
    bool birthdayDiffers = false;
    for (const auto &[field, value] : suppliedValues(row)) {
        if (field == F::生日准确)
            continue;
        const QVariant &before = stored.value(field);
        if (isNote(field) ? before.toString().contains(text::trimMemoEnd(value.toString()))
                          : PersonRecord::sameValue(field.spec().type, before, value))
            continue;
        changes.push_back({field, before, value});
        birthdayDiffers = birthdayDiffers || field == F::出生日;
    }
    if (!row.birthday.isEmpty()) {
        const bool storedExact = stored.logical(F::生日准确);
        if (birthdayDiffers ? storedExact != row.birthdayExact : row.birthdayExact && !storedExact)
            changes.push_back({F::生日准确, storedExact, row.birthdayExact});
    }
    std::sort(changes.begin(), changes.end(), byField);
    return changes;
}

std::vector<FieldChange> writesOf(const std::vector<FieldChange> &differences, UpdateMode mode)
{
    std::vector<FieldChange> writes;
    bool birthdayWritten = false;
    for (const FieldChange &change : differences) {
        if (change.field == F::生日准确)
            continue;
        const bool blank = isBlank(change.field, change.stored);
        if (mode == UpdateMode::FillEmpty && !blank)
            continue;
        QVariant value = change.incoming;
        if (isNote(change.field) && !blank)
            value = text::trimMemoEnd(change.stored.toString()) + u'\n' + change.incoming.toString();
        writes.push_back({change.field, change.stored, value});
        birthdayWritten = birthdayWritten || change.field == F::出生日;
    }
    if (const FieldChange *exact = changeOf(differences, F::生日准确))
        if (birthdayWritten || !changeOf(differences, F::出生日))
            writes.push_back(*exact);
    std::sort(writes.begin(), writes.end(), byField);
    return writes;
}

QString valueText(const QVariant &value, int limit)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isEmpty() ? QStringLiteral("（空）") : QStringLiteral("（图片）");
    QString text = value.toString();
    if (text.isEmpty())
        return QStringLiteral("（空）");
    if (text.size() > limit)
        text = text.left(limit) + QStringLiteral("……");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("↵"));
    text.replace(u'\n', u'↵');
    text.replace(u'\r', u'↵');
    return text;
}

// ---- the plan ----

Plan::BuildStatus Plan::build(PersonStore &store, std::vector<excelimport::ImportRow> rows,
                              const std::function<void(int, int)> &progress, const std::atomic<bool> *cancel)
{
    m_rows = std::move(rows);
    m_entries.clear();
    for (auto &group : m_groups)
        group.clear();
    m_columns.clear();
    m_stored.clear();
    m_writeCounts.clear();
    m_error.clear();
    const auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };

    matching::MatchIndex index;
    if (!index.build(store)) {
        m_error = QStringLiteral("读不出数据库中已有的人员：") + store.lastError();
        return BuildStatus::Failed;
    }
    if (cancelled())
        return BuildStatus::Cancelled;

    const int total = int(m_rows.size());
    std::vector<bool> supplied(size_t(PersonRecord::FieldCount), false);
    QSet<int> wanted;
    m_entries.reserve(m_rows.size());
    for (int i = 0; i < total; ++i) {
        if (i % 256 == 0) {
            if (cancelled())
                return BuildStatus::Cancelled;
            if (progress)
                progress(i, total);
        }
        const excelimport::ImportRow &row = m_rows[size_t(i)];
        PersonRecord incoming;
        incoming.setValue(F::姓名, row.name);
        for (const auto &[field, value] : suppliedValues(row)) {
            incoming.setValue(field, value);
            supplied[size_t(field.index)] = true;
        }
        const matching::Classification verdict = index.classify(incoming);
        Entry entry;
        entry.row = i;
        entry.kind = verdict.kind;
        const std::vector<int> &numbers = verdict.kind == MatchKind::Match ? verdict.matches : verdict.possible;
        const size_t listed = std::min(numbers.size(), size_t(MaxCandidates));
        for (size_t k = 0; k < listed; ++k) {
            entry.candidates.push_back({numbers[k], QStringLiteral("编号%1").arg(numbers[k])});
            wanted.insert(numbers[k]);
        }
        entry.moreCandidates = int(numbers.size() - listed);
        switch (entry.kind) {
        case MatchKind::New:
            entry.action = Action::Add;
            break;
        case MatchKind::Match:
            entry.action = Action::Update;
            entry.target = 0;
            break;
        case MatchKind::Possible:
            entry.action = Action::Add;
            entry.target = entry.candidates.size() == 1 ? 0 : -1;
            break;
        }
        m_groups[int(entry.kind)].push_back(i);
        m_entries.push_back(std::move(entry));
    }
    if (progress)
        progress(total, total);
    m_writeCounts.assign(m_entries.size(), {-1, -1});

    // One scan reads what the preview needs of every candidate: its description and the fields the file supplies.
    for (int i = 0; i < PersonRecord::FieldCount; ++i)
        if (supplied[size_t(i)])
            m_columns.push_back(FieldId{i});
    QStringList columns = {F::项目编号};
    for (FieldId field : matching::phoneFields())
        columns.append(field);
    for (FieldId field : matching::emailFields())
        columns.append(field);
    columns.append(F::单位名称);
    const int described = int(columns.size());
    for (FieldId field : m_columns)
        columns.append(field);
    QHash<int, QString> descriptions;
    int scanned = 0;
    bool stopped = false;
    const bool read = wanted.isEmpty() || store.scan(columns, [&](const ScanRow &row) {
        if (++scanned % 4096 == 0 && cancelled()) {
            stopped = true;
            return false;
        }
        const int number = row.integer(0);
        // The first record of a number is the one the index took.
        if (!wanted.contains(number) || descriptions.contains(number))
            return true;
        QStringList contact;
        for (int c = 1; c < described; ++c)
            contact.append(row.text(c));
        descriptions.insert(number, describe(number, contact));
        std::vector<QVariant> values;
        values.reserve(m_columns.size());
        for (size_t k = 0; k < m_columns.size(); ++k)
            values.push_back(scanValue(row, described + int(k), m_columns[k]));
        m_stored.emplace(number, std::move(values));
        return true;
    });
    if (stopped || cancelled())
        return BuildStatus::Cancelled;
    if (!read) {
        m_error = QStringLiteral("读不出数据库中已有的人员：") + store.lastError();
        return BuildStatus::Failed;
    }
    for (Entry &entry : m_entries)
        for (Candidate &candidate : entry.candidates)
            candidate.description = descriptions.value(candidate.number, candidate.description);
    return BuildStatus::Ready;
}

const std::vector<int> &Plan::group(MatchKind kind) const
{
    return m_groups[int(kind)];
}

bool Plan::setAction(int index, Action action)
{
    Entry &entry = m_entries[size_t(index)];
    if (action == Action::Update && entry.candidates.empty())
        return false;
    entry.action = action;
    if (action == Action::Update && entry.target < 0 && entry.candidates.size() == 1)
        setTarget(index, 0);
    return true;
}

void Plan::setMode(int index, UpdateMode mode)
{
    m_entries[size_t(index)].mode = mode;
}

bool Plan::setTarget(int index, int candidate)
{
    Entry &entry = m_entries[size_t(index)];
    if (candidate < 0 || candidate >= int(entry.candidates.size()))
        return false;
    if (entry.target != candidate)
        m_writeCounts[size_t(index)] = {-1, -1};
    entry.target = candidate;
    return true;
}

void Plan::setGroupAction(MatchKind kind, Action action)
{
    for (int index : group(kind))
        setAction(index, action);
}

void Plan::setGroupMode(MatchKind kind, UpdateMode mode)
{
    for (int index : group(kind))
        setMode(index, mode);
}

int Plan::unresolvedCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const Entry &e) { return e.action == Action::Update && e.target < 0; }));
}

int Plan::firstUnresolved() const
{
    for (int i = 0; i < size(); ++i)
        if (m_entries[size_t(i)].action == Action::Update && m_entries[size_t(i)].target < 0)
            return i;
    return -1;
}

PersonRecord Plan::storedRecord(int number) const
{
    PersonRecord record;
    const auto found = m_stored.constFind(number);
    if (found == m_stored.constEnd())
        return record;
    for (size_t k = 0; k < m_columns.size(); ++k)
        record.setValue(m_columns[k], found->at(k));
    return record;
}

std::vector<FieldChange> Plan::differencesOf(int index, int candidate) const
{
    const Entry &entry = m_entries[size_t(index)];
    const int chosen = candidate < 0 ? entry.target : candidate;
    if (chosen < 0 || chosen >= int(entry.candidates.size()))
        return {};
    excelimport::ImportRow row = m_rows[size_t(entry.row)];
    row.portrait = pictureDigest(row.portrait);
    return differences(storedRecord(entry.candidates[size_t(chosen)].number), row);
}

std::vector<FieldChange> Plan::writesOf(int index) const
{
    return importplan::writesOf(differencesOf(index), m_entries[size_t(index)].mode);
}

excelimport::ImportCounts Plan::planned() const
{
    excelimport::ImportCounts counts;
    for (int i = 0; i < size(); ++i) {
        const Entry &entry = m_entries[size_t(i)];
        switch (entry.action) {
        case Action::Add:
            ++counts.added;
            break;
        case Action::Skip:
            ++counts.skipped;
            break;
        case Action::Update: {
            if (entry.target < 0) {
                ++counts.updated;
                break;
            }
            // Counting the writes of every update again at each choice would slow a large preview down.
            int &writes = m_writeCounts[size_t(i)][entry.mode == UpdateMode::FillEmpty ? 0 : 1];
            if (writes < 0)
                writes = int(writesOf(i).size());
            ++(writes > 0 ? counts.updated : counts.unchanged);
            break;
        }
        }
    }
    return counts;
}

// ---- writing ----

Outcome apply(PersonStore &store, const Plan &plan, std::optional<int> parent,
              const std::function<void(int, int)> &progress, const std::atomic<bool> *cancel)
{
    Outcome outcome;
    const auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    auto fail = [&](const QString &why) {
        outcome = Outcome{};
        outcome.error = why;
        return outcome;
    };
    auto stop = [&] {
        outcome = Outcome{};
        outcome.cancelled = true;
        outcome.error = QStringLiteral("导入已取消。");
        return outcome;
    };
    if (plan.unresolvedCount() > 0)
        return fail(QStringLiteral("有要更新的人员还没有选定更新哪一位已有人员。"));

    StoreTransaction tx(store);
    if (parent && !store.findRecord(*parent))
        return fail(QStringLiteral("找不到要导入到其下的项目。"));

    std::vector<excelimport::ImportRow> added;
    int updates = 0;
    for (int i = 0; i < plan.size(); ++i) {
        const Entry &entry = plan.entry(i);
        if (entry.action == Action::Add)
            added.push_back(plan.rows()[size_t(entry.row)]);
        else if (entry.action == Action::Update)
            ++updates;
        else
            ++outcome.counts.skipped;
    }
    const int total = updates + int(added.size());
    int done = 0;

    for (int i = 0; i < plan.size(); ++i) {
        const Entry &entry = plan.entry(i);
        if (entry.action != Action::Update)
            continue;
        if (cancelled())
            return stop();
        const int number = entry.candidates[size_t(entry.target)].number;
        // The record the index took: the first in record order with the number.
        store.goFirst();
        std::optional<PersonRecord> stored;
        if (store.find(F::项目编号, number))
            stored = store.readRecord();
        if (!stored || stored->text(F::性别) == Gender::Group)
            return fail(QStringLiteral("要更新的人员（编号%1）已不在数据库中。").arg(number));
        const std::vector<FieldChange> writes =
            writesOf(differences(*stored, plan.rows()[size_t(entry.row)]), entry.mode);
        if (writes.empty()) {
            ++outcome.counts.unchanged;
        } else {
            std::vector<std::pair<QString, QVariant>> values;
            values.reserve(writes.size());
            for (const FieldChange &change : writes) {
                values.emplace_back(change.field.name(), change.incoming);
                if (change.field == F::性别)
                    outcome.genders.emplace_back(number, change.incoming.toString());
            }
            if (!store.write(values))
                return fail(store.lastError());
            ++outcome.counts.updated;
            outcome.updated.push_back(number);
        }
        ++done;
        if (progress && (done % 256 == 0 || done == total))
            progress(done, total);
    }

    if (!added.empty()) {
        const excelimport::ImportResult result = excelimport::writeRows(
            store, added, parent, [&](int written, int) { progress ? progress(done + written, total) : void(); },
            cancel);
        if (result.cancelled)
            return stop();
        if (!result.ok)
            return fail(result.error);
        outcome.added = result.people;
        outcome.counts.added = int(result.people.size());
    }
    if (cancelled())
        return stop();
    if (!tx.commit())
        return fail(store.lastError());
    outcome.ok = true;
    return outcome;
}

} // namespace yw::importplan
