// The relationship tree on the reference database, through the real main window, beside the floor of plain SQLite
// reading the same tree fields.
#include "BenchWindow.h"
#include "ReferenceDatabase.h"

#include "app/AppEnvironment.h"
#include "app/MainWindow.h"
#include "events/Reminders.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"
#include "tree/DirectoryWarmer.h"
#include "tree/RelationTreeWidget.h"
#include "tree/TreeEditor.h"
#include "tree/TreeFilterBox.h"
#include "tree/TreeModel.h"
#include "tree/TreeStore.h"
#include "workspace/AppSettings.h"
#include "workspace/CurrentPerson.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace yw;

namespace
{

struct Window : bench::BenchWindow {
    using bench::BenchWindow::BenchWindow;
    TreeModel &model() { return *window->treeModel(); }
    RelationTreeWidget *tree() { return window->mainTree(); }
};

const bench::ReferenceShape Shape{100000, 10000};

QString scratchCopy(const char *suffix)
{
    const QString source = bench::referenceDatabase(Shape);
    const QString copy = source + QString::fromLatin1(suffix);
    QFile::remove(copy);
    QFile::copy(source, copy);
    return copy;
}

struct Plain {
    sqlite3 *db = nullptr;
    sqlite3_stmt *byNumber = nullptr;
    sqlite3_stmt *byTop = nullptr;
    explicit Plain(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        const char *fields =
            "SELECT \"项目编号\", \"项目名称\", \"性别\", \"子项编号数据\", \"顶层位置号\" FROM \"缘网簿\" ";
        sqlite3_prepare_v2(db, (QByteArray(fields) + "WHERE \"项目编号\" = ?1 LIMIT 1").constData(), -1, &byNumber,
                           nullptr);
        sqlite3_prepare_v2(db, (QByteArray(fields) + "WHERE \"顶层位置号\" = ?1 LIMIT 1").constData(), -1, &byTop,
                           nullptr);
    }
    ~Plain()
    {
        sqlite3_finalize(byNumber);
        sqlite3_finalize(byTop);
        sqlite3_close(db);
    }
    // Reads one record's tree fields; returns its child list.
    QByteArray read(sqlite3_stmt *s, int key)
    {
        sqlite3_bind_int(s, 1, key);
        QByteArray children;
        if (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(s, 2));
            children = QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 3)), sqlite3_column_bytes(s, 3));
        }
        sqlite3_reset(s);
        return children;
    }
};

QTreeWidgetItem *bigGroup(Window &w)
{
    // 大客户群 is the last child of the first circle.
    for (int i = 0; i < w.tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = w.tree()->topLevelItem(i);
        if (top->text(0) == QStringLiteral("圈子1"))
            return top->child(top->childCount() - 1);
    }
    return nullptr;
}

void BM_OpenAndBuildTree(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    Window w;
    for (auto _ : state) {
        if (!w.open(path))
            return state.SkipWithError("open failed");
        benchmark::DoNotOptimize(w.window->currentPerson().itemNumber());
    }
    state.counters["items"] = double(w.model().allItems().size());
}

// Opening the file and reading every record's rowid, then the top-level records and their children.
void BM_OpenAndBuildTree_Floor(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    for (auto _ : state) {
        Plain plain(path);
        sqlite3_stmt *rows = nullptr;
        sqlite3_prepare_v2(plain.db, "SELECT rowid FROM \"缘网簿\" ORDER BY rowid", -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(rows, 0));
        sqlite3_finalize(rows);
        for (int p = 1; p <= 11; ++p)
            for (int c : childlist::decode(plain.read(plain.byTop, p)))
                plain.read(plain.byNumber, c);
    }
}

void BM_ExpandTenThousandChildren(benchmark::State &state)
{
    Window w;
    if (!w.open(bench::referenceDatabase(Shape)))
        return state.SkipWithError("open failed");
    QTreeWidgetItem *group = bigGroup(w);
    if (!group)
        return state.SkipWithError("no big group");
    for (auto _ : state) {
        state.PauseTiming();
        group->setExpanded(false);
        TreeModel::removeChildItems(group);
        TreeModel::setValue(group, TreeModel::numberOf(group), TreeModel::ChildrenPending);
        TreeModel::addPlaceholder(group);
        state.ResumeTiming();
        w.model().loadChildren(w.tree(), group);
        QCoreApplication::processEvents();
    }
    state.counters["children"] = group->childCount();
}

void BM_ExpandTenThousandChildren_Floor(benchmark::State &state)
{
    Plain plain(bench::referenceDatabase(Shape));
    const int big = bench::firstPersonNumber(Shape) - 1;
    for (auto _ : state)
        for (int c : childlist::decode(plain.read(plain.byNumber, big)))
            plain.read(plain.byNumber, c);
}

// A person listed under fifty groups, all of them open, renamed.
void BM_RenameUnderFiftyParents(benchmark::State &state)
{
    const QString path = scratchCopy(".rename.edb");
    const int person = bench::firstPersonNumber(Shape) + 20000;
    {
        PersonStore store;
        store.open(path, {}, ShareMode::Shared);
        TreeStore tree(store);
        const int firstSub = 15;
        for (int g = firstSub; g < firstSub + 50; ++g) {
            const auto r = tree.record(g);
            if (r && !childlist::contains(r->children, person))
                tree.writeChildren(g, childlist::append(r->children, person));
        }
    }
    Window w;
    if (!w.open(path))
        return state.SkipWithError("open failed");
    for (QTreeWidgetItem *item : w.model().allItems())
        if (TreeModel::numberOf(item) >= 15 && TreeModel::numberOf(item) < 65 &&
            TreeModel::stateOf(item) == TreeModel::ChildrenPending)
            w.model().loadChildren(w.tree(), item);
    TreeStore &tree = w.model().treeStore();
    int round = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("新名字%1").arg(++round);
        tree.writeCaption(person, name);
        w.model().setCaptionOfInstances(person, name);
    }
    state.counters["instances"] = double(w.model().instancesOf(person).size());
    state.counters["loaded_items"] = double(w.model().allItems().size());
    w.window.reset();
    QFile::remove(path);
}

void BM_RenameUnderFiftyParents_Floor(benchmark::State &state)
{
    const QString path = scratchCopy(".renamefloor.edb");
    Plain plain(path);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(plain.db, "UPDATE \"缘网簿\" SET \"项目名称\" = ?1 WHERE \"项目编号\" = ?2", -1, &s, nullptr);
    const int person = bench::firstPersonNumber(Shape) + 20000;
    int round = 0;
    for (auto _ : state) {
        const QByteArray name = QStringLiteral("新名字%1").arg(++round).toUtf8();
        sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, person);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    QFile::remove(path);
}

// Deleting the group of 10,000 persons, with the sweep over the whole file; each round on a fresh copy.
void BM_DeleteBranchOfTenThousand(benchmark::State &state)
{
    Window w;
    qint64 removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = scratchCopy(".delete.edb");
        if (!w.open(path))
            return state.SkipWithError("open failed");
        const int before = w.window->store().recordCount();
        QTreeWidgetItem *group = bigGroup(w);
        w.tree()->setCurrentItem(group);
        state.ResumeTiming();
        w.window->treeEditor()->deleteBranch();
        state.PauseTiming();
        removed = before - w.window->store().recordCount();
        state.ResumeTiming();
    }
    state.counters["removed"] = double(removed);
}

// Reading the tree fields of every record with a plain query.
void BM_DeleteBranchOfTenThousand_Floor(benchmark::State &state)
{
    Plain plain(bench::referenceDatabase(Shape));
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(plain.db, "SELECT \"项目编号\", \"顶层位置号\", \"子项编号数据\" FROM \"缘网簿\" ORDER BY rowid",
                       -1, &s, nullptr);
    for (auto _ : state) {
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += sqlite3_column_int(s, 0) + sqlite3_column_int(s, 1);
            benchmark::DoNotOptimize(sqlite3_column_blob(s, 2));
            sum += sqlite3_column_bytes(s, 2);
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
}

// What follows the drawn tree: the reminder scan and the pinyin keys of every name, in slices. Timed is the whole
// of it; the counter "longest_ms" is the longest single visit of the event loop, the time the window is held.
void BM_ScanAndKeysAfterOpening(benchmark::State &state)
{
    // Without the reminder window, whose filling with the due rows is not part of the scan.
    Window w({{SettingKey::AutoReminder, QStringLiteral("假")}});
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!w.open(bench::referenceDatabase(Shape)))
            return state.SkipWithError("open failed");
        state.ResumeTiming();
        while (w.window->reminders()->isScanning() || w.window->directoryWarmer()->isRunning()) {
            QElapsedTimer visit;
            visit.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(visit.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["longest_ms"] = longest;
}

// One keystroke in the filter box: a user typing a name in pinyin letter by letter, each text matched against
// every caption and name of the file, the paths of up to 500 hits opened, the rest of the tree hidden, and the
// tree laid out again. The pinyin keys are made before timing, as they are after opening.
void BM_FilterKeystroke(benchmark::State &state)
{
    Window w;
    if (!w.open(bench::referenceDatabase(Shape)))
        return state.SkipWithError("open failed");
    while (w.window->reminders()->isScanning() || w.window->directoryWarmer()->isRunning())
        QCoreApplication::processEvents();
    TreeFilterBox *box = w.window->treeFilter();
    const QStringList typed = {QStringLiteral("z"),       QStringLiteral("zh"),     QStringLiteral("zha"),
                               QStringLiteral("zhang"),   QStringLiteral("zhangw"), QStringLiteral("zhangwe"),
                               QStringLiteral("zhangwei")};
    box->setText(typed.last());
    QCoreApplication::processEvents();
    int next = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        box->setText(typed[next]);
        QCoreApplication::processEvents();
        shown += box->shownCount();
        next = (next + 1) % int(typed.size());
        if (next == 0) {
            state.PauseTiming();
            box->clearFilter();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.counters["shown"] = double(shown) / double(state.iterations());
}

// The same texts as plain substrings of every name held in memory: the least any filter does.
void BM_FilterKeystroke_Floor(benchmark::State &state)
{
    Plain plain(bench::referenceDatabase(Shape));
    std::vector<QString> names;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(plain.db, "SELECT \"项目名称\" FROM \"缘网簿\" ORDER BY rowid", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        names.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))));
    sqlite3_finalize(s);
    const QStringList typed = {QStringLiteral("张"), QStringLiteral("张伟")};
    int next = 0;
    for (auto _ : state) {
        int hits = 0;
        for (const QString &name : names)
            hits += name.contains(typed[next]) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
        next = (next + 1) % int(typed.size());
    }
}

} // namespace

BENCHMARK(BM_OpenAndBuildTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndBuildTree_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandTenThousandChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandTenThousandChildren_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameUnderFiftyParents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenameUnderFiftyParents_Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteBranchOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteBranchOfTenThousand_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAndKeysAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystroke_Floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return yw::bench::runWidgetBenchmarks(argc, argv);
}
