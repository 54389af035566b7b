// Related files beside their floors: the purge's scan of every record for the removed references, against plain
// SQLite reading the same seven columns; and bringing a file in by the copy rule (MD5 read, then the copy),
// against a plain file copy.
#include "ReferenceDatabase.h"

#include "files/CopyRule.h"
#include "files/RelatedFiles.h"
#include "store/PersonStore.h"
#include "workspace/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>

using namespace yw;

namespace
{

bench::ReferenceShape shapeFor(int persons)
{
    return {persons, std::min(10000, persons / 2)};
}

// Removed references that no record names, so that the scan reads every record.
QStringList pendingPaths(const QString &folder)
{
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << folder + QStringLiteral("不再使用%1.jpg").arg(i);
    return paths;
}

void BM_PurgeScan(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(shapeFor(int(state.range(0))));
    PersonStore store;
    if (path.isEmpty() || store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    AppState app;
    app.databaseOpen = true;
    app.databasePath = path;
    app.databaseFolder = QFileInfo(path).absolutePath() + u'/';
    // A folder of its own, so that nothing the benchmark names can exist.
    QTemporaryDir related;
    app.relatedFilesFolder = related.path() + u'/';
    RelatedFiles files(app);
    for (auto _ : state) {
        for (const QString &pending : pendingPaths(app.relatedFilesFolder))
            files.markForDeletion(pending);
        const RelatedFiles::PurgeOutcome outcome = files.purge(store);
        if (outcome.spared.size() != 5)
            return state.SkipWithError("unexpected purge outcome");
    }
    state.SetItemsProcessed(state.iterations() * store.recordCount());
}

void BM_PurgeScan_Floor(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(shapeFor(int(state.range(0))));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT \"性别\", \"文字资料\", \"图片资料\", \"影音资料\", \"需求商品\", \"经销商品\", "
                       "\"供货商品\" FROM \"缘网簿\" ORDER BY rowid",
                       -1, &s, nullptr);
    std::vector<QByteArray> needles;
    for (int i = 0; i < 5; ++i)
        needles.push_back(QStringLiteral("⊙不再使用%1.jpg").arg(i).toUtf8());
    qint64 rows = 0;
    for (auto _ : state) {
        int found = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            if (std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "分组") == 0)
                continue;
            for (int c = 1; c < 7; ++c) {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
                if (!text || !*text)
                    continue;
                for (const QByteArray &needle : needles)
                    found += std::strstr(text, needle.constData()) != nullptr;
            }
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(found);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetItemsProcessed(rows);
}

// A file of range(0) MiB outside the folder.
struct CopySetup {
    QTemporaryDir dir;
    QString source;
    QString folder;
    explicit CopySetup(int mebibytes)
    {
        source = dir.filePath(QStringLiteral("来源/录像.mp4"));
        folder = dir.filePath(QStringLiteral("相关资料/"));
        QDir().mkpath(QFileInfo(source).absolutePath());
        QDir().mkpath(folder);
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < mebibytes; ++i) {
            std::memset(block.data(), i, size_t(block.size()));
            file.write(block);
        }
    }
};

void BM_CopyIn(benchmark::State &state)
{
    CopySetup setup(int(state.range(0)));
    for (auto _ : state) {
        const CopyRule::Outcome outcome = CopyRule::copyInto(setup.folder, setup.source);
        if (outcome.status != CopyRule::Status::Copied)
            return state.SkipWithError("copy failed");
        state.PauseTiming();
        QFile::remove(outcome.path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) << 20);
}

void BM_CopyIn_Floor(benchmark::State &state)
{
    CopySetup setup(int(state.range(0)));
    const QString target = setup.folder + QStringLiteral("录像.mp4");
    for (auto _ : state) {
        if (!QFile::copy(setup.source, target))
            return state.SkipWithError("copy failed");
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) << 20);
}

} // namespace

BENCHMARK(BM_PurgeScan)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurgeScan_Floor)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyIn)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyIn_Floor)->Arg(64)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
