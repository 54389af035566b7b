// Peak resident memory with the reference database at N = 100,000 open in the real main window, every group
// expanded and a person shown on each page; beside the floor of plain SQLite reading every record's tree fields.
// The figure is the kernel's high-water mark of the process (VmHWM), reset before each measurement.
#include "BenchWindow.h"
#include "ReferenceDatabase.h"

#include "app/MainWindow.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeModel.h"
#include "workspace/AppState.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <deque>

using namespace yw;

namespace
{

const bench::ReferenceShape Shape{100000, 10000};

// The process's peak resident memory in MiB, from /proc/self/status.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// Starts the high-water mark afresh at the present resident size (Linux 4.0 and later).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_PeakMemoryEverythingOpen(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    int groups = 0, visited = 0, items = 0;
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        bench::BenchWindow w;
        if (!w.open(path))
            return state.SkipWithError("open failed");
        TreeModel &model = *w.window->treeModel();
        RelationTreeWidget *tree = w.window->mainTree();
        // Every group, level by level, opened as a click on its expand button opens it.
        std::deque<QTreeWidgetItem *> queue;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            queue.push_back(tree->topLevelItem(i));
        std::vector<QTreeWidgetItem *> persons;
        // The reference tree has no cycles; the bound only keeps a changed one from running away.
        for (int visits = 0; !queue.empty() && visits < 2000000; ++visits) {
            QTreeWidgetItem *it = queue.front();
            queue.pop_front();
            if (!TreeModel::isGroupItem(it)) {
                persons.push_back(it);
                continue;
            }
            ++groups;
            if (TreeModel::stateOf(it) != TreeModel::ChildrenLoaded)
                model.loadChildren(tree, it);
            it->setExpanded(true);
            for (int c = 0; c < it->childCount(); ++c)
                queue.push_back(it->child(c));
        }
        QCoreApplication::processEvents();
        // A different person on each page, spread over the tree.
        for (int p = 0; p < Page::Count && !persons.empty(); ++p) {
            w.window->showPage(p);
            QTreeWidgetItem *person = persons[persons.size() * size_t(p) / Page::Count];
            tree->setCurrentItem(person);
            visited += model.showPerson(person) ? 1 : 0;
            QCoreApplication::processEvents();
        }
        items = int(model.allItems().size());
        peak = peakMiB();
    }
    state.counters["peak_MiB"] = peak;
    state.counters["groups_expanded"] = groups;
    state.counters["tree_items"] = items;
    state.counters["persons_shown"] = visited;
}

// Plain SQLite reading the tree fields of every record into memory: what holding the tree costs at the least.
void BM_PeakMemoryEverythingOpen_Floor(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "SELECT \"项目编号\", \"项目名称\", \"性别\", \"子项编号数据\" FROM \"缘网簿\"", -1, &s,
                           nullptr);
        std::vector<std::pair<QString, QByteArray>> rows;
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.emplace_back(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))),
                QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 3)), sqlite3_column_bytes(s, 3)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        peak = peakMiB();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["peak_MiB"] = peak;
}

} // namespace

// One pass each: the figure is a peak, not a time. The floor runs first, before the window has grown the heap.
BENCHMARK(BM_PeakMemoryEverythingOpen_Floor)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryEverythingOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return yw::bench::runWidgetBenchmarks(argc, argv);
}
