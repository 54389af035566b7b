// Classifying persons that arrive from outside against the reference database: 10,000 incoming persons (a third
// copies of stored persons with a changed field and their phone written another way, a third stored names with
// new phones, a third new names) against 100,000 stored ones. The figure is the whole job: the index built from
// one scan, then every incoming person classified, with the changed fields of each match read from the store.
// Goal: under 1 s. The floor is plain SQLite with an index on "姓名" made for the job and one SELECT per incoming
// person, comparing the raw phone and address texts in C++ (no normal forms). BM_ImportPlan is what an import does
// before its preview opens with the same persons: the classification, the scan of the candidates and the counts the
// preview shows, beside the same floor.
#include "ReferenceDatabase.h"

#include "excel/ImportPlan.h"
#include "matching/MatchIndex.h"
#include "store/PersonStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace yw;
using namespace yw::matching;

namespace
{

const bench::ReferenceShape Shape{100000, 10000};
constexpr int IncomingCount = 10000;

// Every tenth stored person, read once per program: the material the incoming persons are made from.
struct Sample {
    QString name;
    QString phone;
};

std::vector<Sample> sample(const PersonStore &store)
{
    std::vector<Sample> persons;
    int seen = 0;
    store.scan({F::性别, F::姓名, F::个人电话}, [&](const ScanRow &row) {
        if (row.text(0) != Gender::Group && ++seen % 10 == 0)
            persons.push_back({row.text(1), row.text(2)});
        return int(persons.size()) < IncomingCount;
    });
    return persons;
}

std::vector<Incoming> incomingPersons(const std::vector<Sample> &persons)
{
    std::vector<Incoming> incoming;
    const std::vector<FieldId> supplied = {F::姓名, F::个人电话, F::个人电邮, F::职位};
    for (int i = 0; i < int(persons.size()); ++i) {
        const Sample &s = persons[size_t(i)];
        PersonRecord r;
        switch (i % 3) {
        case 0: // the same person, the phone written with the country code
            r.setValue(F::姓名, s.name);
            r.setValue(F::个人电话, QStringLiteral("+86 ") + s.phone);
            r.setValue(F::职位, QStringLiteral("总监"));
            break;
        case 1: // a namesake
            r.setValue(F::姓名, s.name);
            r.setValue(F::个人电话, QStringLiteral("159%1").arg(i, 8, 10, QLatin1Char('0')));
            break;
        default: // somebody new
            r.setValue(F::姓名, QStringLiteral("新") + s.name);
            r.setValue(F::个人电邮, QStringLiteral("new%1@example.org").arg(i));
            break;
        }
        incoming.push_back({r, supplied});
    }
    return incoming;
}

void BM_ClassifyIncoming(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    PersonStore store;
    if (path.isEmpty() || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("cannot open the reference database");
    const std::vector<Incoming> incoming = incomingPersons(sample(store));
    int counts[3] = {};
    for (auto _ : state) {
        counts[0] = counts[1] = counts[2] = 0;
        MatchIndex index;
        if (!index.build(store))
            return state.SkipWithError("scan failed");
        for (const Incoming &person : incoming)
            ++counts[int(index.classify(store, person).kind)];
    }
    state.counters["incoming"] = double(incoming.size());
    state.counters["new"] = counts[int(MatchKind::New)];
    state.counters["match"] = counts[int(MatchKind::Match)];
    state.counters["possible"] = counts[int(MatchKind::Possible)];
}

// The index alone: one scan of the name, gender, number and contact columns, beside the floor of the same columns
// read with plain SQLite.
void BM_BuildIndex(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    PersonStore store;
    if (path.isEmpty() || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("cannot open the reference database");
    for (auto _ : state) {
        MatchIndex index;
        benchmark::DoNotOptimize(index.build(store));
        state.counters["persons"] = index.size();
    }
}

void BM_BuildIndex_Floor(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT \"项目编号\", \"性别\", \"姓名\", \"个人电话\", \"个人电话2\", \"家庭电话\", "
                           "\"家庭电话2\", \"单位电话\", \"单位电话2\", \"个人电邮\", \"个人电邮2\", \"单位电邮\", "
                           "\"单位电邮2\" FROM \"缘网簿\"",
                           -1, &s, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < 13; ++c)
                bytes += sqlite3_column_bytes(s, c);
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

void BM_ClassifyIncoming_Floor(benchmark::State &state)
{
    const QString path = bench::scratchCopy(Shape, QStringLiteral("matching-floor.edb"));
    std::vector<Incoming> incoming;
    {
        PersonStore store;
        if (path.isEmpty() || store.open(path, {}, ShareMode::Shared) != OpenResult::Success)
            return state.SkipWithError("cannot open the reference database");
        incoming = incomingPersons(sample(store));
    }
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    std::vector<QByteArray> names, phones, emails;
    for (const Incoming &person : incoming) {
        names.push_back(person.record.text(F::姓名).toUtf8());
        phones.push_back(person.record.text(F::个人电话).toUtf8());
        emails.push_back(person.record.text(F::个人电邮).toUtf8());
    }
    int counts[3] = {};
    for (auto _ : state) {
        counts[0] = counts[1] = counts[2] = 0;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE INDEX floor_names ON \"缘网簿\" (\"姓名\")", nullptr, nullptr, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(
            db,
            "SELECT \"项目编号\", \"个人电话\", \"个人电话2\", \"家庭电话\", \"家庭电话2\", \"单位电话\", "
            "\"单位电话2\", \"个人电邮\", \"个人电邮2\", \"单位电邮\", \"单位电邮2\" FROM \"缘网簿\" "
            "WHERE \"姓名\" = ?1 AND \"性别\" <> '分组'",
            -1, &s, nullptr);
        for (size_t i = 0; i < names.size(); ++i) {
            sqlite3_bind_text(s, 1, names[i].constData(), int(names[i].size()), SQLITE_STATIC);
            bool any = false;
            bool shared = false;
            while (sqlite3_step(s) == SQLITE_ROW) {
                any = true;
                for (int c = 1; c <= 10; ++c) {
                    const QByteArray &want = c <= 6 ? phones[i] : emails[i];
                    const char *have = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
                    if (!want.isEmpty() && have && want == have)
                        shared = true;
                }
            }
            sqlite3_reset(s);
            ++counts[shared ? 1 : any ? 2 : 0];
        }
        sqlite3_finalize(s);
        state.PauseTiming();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["incoming"] = double(incoming.size());
    state.counters["new"] = counts[0];
    state.counters["match"] = counts[1]; // raw texts: the "+86" copies are not found
    state.counters["possible"] = counts[2];
}

void BM_ImportPlan(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    PersonStore store;
    if (path.isEmpty() || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("cannot open the reference database");
    std::vector<excelimport::ImportRow> rows;
    for (const Incoming &person : incomingPersons(sample(store))) {
        excelimport::ImportRow row;
        row.name = person.record.text(F::姓名);
        row.gender = Gender::Unknown;
        for (FieldId field : {F::个人电话, F::个人电邮, F::职位})
            row.fields.emplace_back(field.name(), person.record.text(field));
        rows.push_back(std::move(row));
    }
    excelimport::ImportCounts counts;
    for (auto _ : state) {
        importplan::Plan plan;
        if (plan.build(store, rows) != importplan::Plan::BuildStatus::Ready)
            return state.SkipWithError("build failed");
        counts = plan.planned();
    }
    state.counters["incoming"] = double(rows.size());
    state.counters["add"] = counts.added;
    state.counters["update"] = counts.updated;
    state.counters["unchanged"] = counts.unchanged;
}

} // namespace

BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyIncoming)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClassifyIncoming_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportPlan)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
