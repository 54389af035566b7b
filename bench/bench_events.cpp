// Reminders on the reference database: the scan beside the floor of plain SQLite reading the same columns, and an
// event added through the events page of the real main window until the status cell is up to date, beside the
// floor of the one record write and read that it needs at least.
#include "BenchWindow.h"
#include "ReferenceDatabase.h"

#include "app/AppEnvironment.h"
#include "app/MainWindow.h"
#include "events/EventsPage.h"
#include "events/ReminderBook.h"
#include "pages/ListEditor.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "store/PersonStore.h"
#include "tree/ItemDirectory.h"
#include "workspace/AppSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace yw;

namespace
{

const bench::ReferenceShape Shape{100000, 10000};

QString reference(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(Shape);
    if (path.isEmpty())
        state.SkipWithError("cannot build the reference database");
    return path;
}

void BM_ReminderScan(benchmark::State &state)
{
    PersonStore store;
    if (store.open(reference(state), {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    ReminderBook book;
    for (auto _ : state)
        benchmark::DoNotOptimize(book.scan(store, bench::referenceToday()));
    state.counters["due"] = double(book.entries().size());
    state.SetItemsProcessed(state.iterations() * store.recordCount());
}

// The same columns read with a plain query, every value touched and nothing decoded.
void BM_ReminderScan_Floor(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(reference(state).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    QByteArray sql = "SELECT rowid";
    for (const QString &column : ReminderBook::scanColumns())
        sql += ", \"" + column.toUtf8() + '"';
    sql += " FROM \"缘网簿\" ORDER BY rowid";
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    const int columns = int(ReminderBook::scanColumns().size());
    qint64 rows = 0;
    for (auto _ : state) {
        qint64 sum = 0;
        rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c <= columns; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_blob(s, c));
                sum += sqlite3_column_bytes(s, c);
            }
            ++rows;
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * rows);
}

QString scratchCopy()
{
    const QString source = bench::referenceDatabase(Shape);
    const QString copy = source + QStringLiteral(".events-scratch.edb");
    QFile::remove(copy);
    QFile::copy(source, copy);
    return copy;
}

// A person somewhere in the middle of the file.
int samplePerson()
{
    return bench::firstPersonNumber(Shape) + Shape.persons / 2;
}

void BM_AddEventUntilStatus(benchmark::State &state)
{
    bench::BenchWindow bench({{SettingKey::AutoReminder, QStringLiteral("假")}});
    MainWindow &window = *bench.window;
    if (!bench.open(scratchCopy()))
        return state.SkipWithError("open failed");
    ItemDirectory directory;
    directory.load(window.store());
    if (!window.goToPath(directory.revealPath(samplePerson())))
        return state.SkipWithError("person not found");
    window.showPage(Page::Events);
    QCoreApplication::processEvents();
    auto *page = qobject_cast<EventsPage *>(window.page(Page::Events));

    for (auto _ : state) {
        state.PauseTiming();
        page->clearEditor(EventsPage::Current);
        window.findChild<QLineEdit *>(QStringLiteral("当前事务主题编辑框"))->setText(QStringLiteral("今天见面"));
        window.setStatusText(1, QString());
        state.ResumeTiming();
        page->addEntry(EventsPage::Current);
        if (window.statusText(1) != QStringLiteral("有提醒"))
            state.SkipWithError("status cell not updated");
        state.PauseTiming();
        // The list goes back to what it was, so every round adds to the same list.
        page->listEditor(EventsPage::Current)->clearSelection();
        const QList<EventEntry> &entries = page->entries(EventsPage::Current);
        for (int row = 0; row < entries.size(); ++row) {
            if (entries[row].subject == QStringLiteral("今天见面")) {
                page->listEditor(EventsPage::Current)->selectRow(row);
                page->deleteEntry(EventsPage::Current);
                break;
            }
        }
        state.ResumeTiming();
    }
    window.close();
}

// The least the same work needs: one write of the person's list and one read of that record's reminder columns.
void BM_AddEventUntilStatus_Floor(benchmark::State &state)
{
    const QString path = scratchCopy();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_stmt *write = nullptr;
    sqlite3_prepare_v2(db, "UPDATE \"缘网簿\" SET \"当前事务\" = ?1 WHERE \"项目编号\" = ?2", -1, &write, nullptr);
    QByteArray sql = "SELECT rowid";
    for (const QString &column : ReminderBook::scanColumns())
        sql += ", \"" + column.toUtf8() + '"';
    sql += " FROM \"缘网簿\" WHERE \"项目编号\" = ?1 LIMIT 1";
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &read, nullptr);
    const QByteArray list = QStringLiteral("今天见面■■■%1■0■0■待执行■假■◎")
                                .arg(bench::referenceToday().toString(QStringLiteral("yyyy年M月d日")))
                                .toUtf8();
    for (auto _ : state) {
        sqlite3_bind_text(write, 1, list.constData(), int(list.size()), SQLITE_STATIC);
        sqlite3_bind_int(write, 2, samplePerson());
        benchmark::DoNotOptimize(sqlite3_step(write));
        sqlite3_reset(write);
        sqlite3_bind_int(read, 1, samplePerson());
        if (sqlite3_step(read) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_blob(read, 4));
        sqlite3_reset(read);
    }
    sqlite3_finalize(write);
    sqlite3_finalize(read);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_ReminderScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReminderScan_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEventUntilStatus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEventUntilStatus_Floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return yw::bench::runWidgetBenchmarks(argc, argv);
}
