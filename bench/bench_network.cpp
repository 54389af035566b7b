// The network graph on the reference database, built from the in-memory directory, beside the floor of plain
// SQLite reading every record's number and child list (the reads any graph of the file needs, since nothing in the
// file says who lists a record).
#include "ReferenceDatabase.h"

#include "network/NetworkGraph.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/ItemDirectory.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <climits>
#include <deque>
#include <unordered_map>
#include <vector>

using namespace yw;

namespace
{

const bench::ReferenceShape Shape{100000, 10000};

// The directory of the reference database, loaded once, its parent index built (as the main window keeps it).
const ItemDirectory &directory()
{
    static const ItemDirectory loaded = [] {
        ItemDirectory d;
        PersonStore store;
        if (store.open(bench::referenceDatabase(Shape), {}, ShareMode::Shared) == OpenResult::Success)
            d.load(store);
        d.indexOf(0);
        return d;
    }();
    return loaded;
}

// Persons to look around: the first of the group of 10,000 (its siblings are two links away) and one in an
// ordinary group.
int personAround(int which)
{
    if (which == 0)
        return childlist::decode(directory().at(directory().indexOf(bench::bigGroupNumber(Shape))).children).front();
    return bench::firstPersonNumber(Shape) + 50000;
}

// Every record's number, caption and child list, with plain SQLite.
struct PlainRecord {
    int number;
    std::vector<int> children;
};

std::vector<PlainRecord> readPlain(const QString &path)
{
    std::vector<PlainRecord> records;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_stmt *rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"项目编号\", \"项目名称\", \"子项编号数据\" FROM \"缘网簿\" ORDER BY rowid", -1,
                       &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(rows, 1));
        const QByteArray children(static_cast<const char *>(sqlite3_column_blob(rows, 2)),
                                  sqlite3_column_bytes(rows, 2));
        records.push_back({sqlite3_column_int(rows, 0), childlist::decode(children)});
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return records;
}

// The whole file as one graph, without limits (every record and listing), and with the default limits.
void BM_WholeFileGraph(benchmark::State &state)
{
    const ItemDirectory &d = directory();
    const NetworkGraph::Limits limits =
        state.range(0) ? NetworkGraph::Limits{} : NetworkGraph::Limits{INT_MAX, INT_MAX};
    NetworkGraph g;
    for (auto _ : state) {
        g = NetworkGraph::wholeFile(d, limits);
        benchmark::DoNotOptimize(g.edgeCount());
    }
    state.counters["nodes"] = g.nodeCount();
    state.counters["edges"] = g.edgeCount();
    state.counters["left_out"] = g.nodesLeftOut();
}

void BM_WholeFileGraph_Floor(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    size_t listings = 0;
    for (auto _ : state) {
        listings = 0;
        for (const PlainRecord &r : readPlain(path))
            listings += r.children.size();
    }
    state.counters["listings"] = double(listings);
}

// Everything within two links of one person.
void BM_AroundPersonTwoLinks(benchmark::State &state)
{
    const ItemDirectory &d = directory();
    const int person = personAround(int(state.range(0)));
    NetworkGraph g;
    for (auto _ : state) {
        g = NetworkGraph::around(d, person, 2);
        benchmark::DoNotOptimize(g.edgeCount());
    }
    state.counters["nodes"] = g.nodeCount();
    state.counters["edges"] = g.edgeCount();
    state.counters["left_out"] = g.nodesLeftOut();
}

// The same on a directory whose parent index is not built yet (the first question after a change of the tree).
void BM_AroundPersonTwoLinksColdIndex(benchmark::State &state)
{
    const int person = personAround(int(state.range(0)));
    NetworkGraph g;
    for (auto _ : state) {
        state.PauseTiming();
        ItemDirectory d = directory();
        d.replace(0, d.at(0)); // drops the parent index
        state.ResumeTiming();
        g = NetworkGraph::around(d, person, 2);
        benchmark::DoNotOptimize(g.edgeCount());
    }
    state.counters["nodes"] = g.nodeCount();
}

// Plain SQLite: every child list read (the parents of a record are known only from them), then the same two-link
// walk over a hash of parents and children, without limits.
void BM_AroundPersonTwoLinks_Floor(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    const int person = personAround(int(state.range(0)));
    size_t reached = 0;
    for (auto _ : state) {
        const std::vector<PlainRecord> records = readPlain(path);
        std::unordered_map<int, std::vector<int>> links;
        for (const PlainRecord &r : records)
            for (int c : r.children) {
                links[r.number].push_back(c);
                links[c].push_back(r.number);
            }
        std::unordered_map<int, int> distance{{person, 0}};
        std::deque<int> queue{person};
        while (!queue.empty()) {
            const int n = queue.front();
            queue.pop_front();
            if (distance[n] >= 2)
                continue;
            for (int m : links[n])
                if (distance.emplace(m, distance[n] + 1).second)
                    queue.push_back(m);
        }
        reached = distance.size();
    }
    state.counters["nodes"] = double(reached);
}

} // namespace

BENCHMARK(BM_WholeFileGraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFileGraph_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AroundPersonTwoLinks)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AroundPersonTwoLinksColdIndex)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AroundPersonTwoLinks_Floor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
