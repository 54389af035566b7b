// The search on the reference database, every scope with a keyword of many hits and one of none: the whole search
// until its last row is built, in the pieces the page runs between visits of the event loop, beside the floor of a
// plain query reading the same columns and testing containment in C++.
#include "ReferenceDatabase.h"

#include "search/SearchRules.h"
#include "store/PersonStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <ctime>

using namespace yw;
using namespace yw::search;

namespace
{

const bench::ReferenceShape Shape{100000, 10000};
const QString NoHit = QStringLiteral("无此关键字");

struct Probe {
    SearchScope scope;
    const char *label;
    QString keyword;
};

// Keywords with about a thousand hits where the reference data allow it (the counters say how many).
const std::vector<Probe> &probes()
{
    static const std::vector<Probe> list = {
        {SearchScope::Names, "names", QStringLiteral("王秀")},
        {SearchScope::General, "general", QStringLiteral("user123")},
        {SearchScope::Personal, "personal", QStringLiteral("user456")},
        {SearchScope::Career, "career", QStringLiteral("成都某某")},
        {SearchScope::Evaluation, "evaluation", QStringLiteral("无此关键字")},
        {SearchScope::Customer, "customer", QStringLiteral("办公用纸")},
        {SearchScope::Events, "events", QStringLiteral("2026年9月1")},
        {SearchScope::Materials, "materials", QStringLiteral("合影1")},
    };
    return list;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

QString reference(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    if (path.isEmpty())
        state.SkipWithError("cannot build the reference database");
    return path;
}

// state.range(0): the scope; state.range(1): 1 for the keyword with hits, 0 for the one without.
void BM_Search(benchmark::State &state)
{
    PersonStore store;
    if (store.open(reference(state), {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    const Probe &probe = probes()[size_t(state.range(0))];
    const QString keyword = state.range(1) ? probe.keyword : NoHit;
    state.SetLabel(probe.label);
    qsizetype rows = 0;
    qint64 longestPiece = 0;
    qint64 longestCpu = 0;
    // The page keeps its directory between searches: the first search reads it, later ones only what changed.
    LiveDirectory directory;
    directory.refresh(store);
    for (auto _ : state) {
        Runner run(store, directory, probe.scope, keyword, bench::referenceToday());
        QList<ResultRow> all;
        QElapsedTimer piece;
        bool more = true;
        while (more) {
            piece.start();
            const qint64 cpu = threadCpuNs();
            more = run.proceed(QDeadlineTimer(0));
            all.append(run.takeRows());
            longestPiece = std::max(longestPiece, piece.nsecsElapsed());
            longestCpu = std::max(longestCpu, threadCpuNs() - cpu);
        }
        rows = all.size();
        benchmark::DoNotOptimize(all);
    }
    state.counters["rows"] = double(rows);
    // Wall time of the longest piece, and its processor time (the machine may be shared while measuring).
    state.counters["longest_piece_ms"] = double(longestPiece) / 1e6;
    state.counters["longest_piece_cpu_ms"] = double(longestCpu) / 1e6;
}

// A pinyin search in the name scope, full pinyin and initials, with the keys made (as after opening); the floor is
// bench_pinyin's plain substring test of the same number of names.
void BM_PinyinSearch(benchmark::State &state)
{
    PersonStore store;
    if (store.open(reference(state), {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    const QString keyword = state.range(0) ? QStringLiteral("wangxiu") : QStringLiteral("wxy");
    state.SetLabel(keyword.toStdString());
    LiveDirectory directory;
    directory.refresh(store);
    while (!directory.makeKeys(QDeadlineTimer(QDeadlineTimer::Forever))) {
    }
    qsizetype rows = 0;
    for (auto _ : state) {
        Runner run(store, directory, SearchScope::Names, keyword, bench::referenceToday());
        QList<ResultRow> all;
        while (run.proceed(QDeadlineTimer(0)))
            all.append(run.takeRows());
        all.append(run.takeRows());
        rows = all.size();
        benchmark::DoNotOptimize(all);
    }
    state.counters["rows"] = double(rows);
}

// The same columns read with a plain query, the scope's texts tested for the keyword; no paths, no rows.
void BM_Search_Floor(benchmark::State &state)
{
    const Probe &probe = probes()[size_t(state.range(0))];
    const QString keyword = state.range(1) ? probe.keyword : NoHit;
    state.SetLabel(probe.label);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(reference(state).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    const RecordMatcher matcher(probe.scope, keyword, bench::referenceToday());
    const QStringList columns = matcher.columns();
    QByteArray sql = "SELECT rowid";
    for (const QString &column : columns)
        sql += ", \"" + column.toUtf8() + '"';
    sql += " FROM \"缘网簿\" ORDER BY rowid";
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    const int textFrom = 6; // the scope's own fields follow the tree fields and "姓名"
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_blob(s, 4)); // the child list
            bool hit = false;
            for (int c = 1; c <= int(columns.size()) && !hit; ++c) {
                if (c - 1 != 0 && c - 1 != 5 && c - 1 < textFrom)
                    continue;
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
                const QString value = QString::fromUtf8(text, sqlite3_column_bytes(s, c));
                hit = value.contains(keyword);
            }
            found += hit;
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.counters["rows"] = double(found);
}

void scopes(benchmark::internal::Benchmark *b)
{
    for (int scope = 0; scope < SearchScopeCount; ++scope)
        for (int hits : {1, 0})
            b->Args({scope, hits});
}

} // namespace

BENCHMARK(BM_Search)->Apply(scopes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinyinSearch)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Floor)->Apply(scopes)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
