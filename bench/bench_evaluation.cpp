// The relationship energy, which reads the whole store after every save of an evaluation, beside the floor of plain
// SQLite reading the same ten columns of every record. Each figure is reported next to its "_Floor" twin.
#include "ReferenceDatabase.h"

#include "evaluation/RelationshipEnergy.h"
#include "store/PersonStore.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace yw;

namespace
{

// A private copy of the reference file, so that another benchmark holding the shared one exclusively cannot
// refuse this one.
QString evaluationCopy(benchmark::State &state)
{
    const int persons = int(state.range(0));
    const QString source = bench::referenceDatabase({persons, std::min(10000, persons / 2)});
    if (source.isEmpty()) {
        state.SkipWithError("cannot build the reference database");
        return {};
    }
    const QString copy = source + QStringLiteral(".evaluation.edb");
    if (!QFile::exists(copy) && !QFile::copy(source, copy)) {
        state.SkipWithError("cannot copy the reference database");
        return {};
    }
    return copy;
}

// The user: 县处级正职, 1万～3万元/月, 中级, intention "人际交往".
const MyLevels Me{11, 6, 4, Intent::Social};

void BM_RelationshipEnergy(benchmark::State &state)
{
    const QString path = evaluationCopy(state);
    PersonStore store;
    if (path.isEmpty() || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    int counted = 0;
    for (auto _ : state) {
        const auto energy = RelationshipEnergy::scan(store, Me);
        if (!energy)
            return state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(energy->texts());
        counted = energy->counters().counted;
    }
    state.counters["counted"] = counted;
    state.SetItemsProcessed(state.iterations() * store.recordCount());
}

void BM_RelationshipEnergy_Floor(benchmark::State &state)
{
    const QString path = evaluationCopy(state);
    if (path.isEmpty())
        return;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // As the store holds its file: without this every statement would take and drop the file lock.
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT \"项目编号\", \"职权级别\", \"商业收入\", \"技术级别\", \"人际能量\", \"诚信级别\", "
                       "\"助人级别\", \"债务级别\", \"违法风险\", \"关系级别\" FROM \"缘网簿\" ORDER BY rowid",
                       -1, &s, nullptr);
    qint64 rows = 0;
    for (auto _ : state) {
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < 10; ++c)
                sum += sqlite3_column_int(s, c);
            ++rows;
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetItemsProcessed(rows);
}

} // namespace

BENCHMARK(BM_RelationshipEnergy)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelationshipEnergy_Floor)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
