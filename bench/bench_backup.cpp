// A backup of the reference database with its related files (1,000 files of 100 KB, as pictures are: not
// compressible) beside its floor: the same bytes copied plainly into one synced file, with no checksum and no
// archive.
#include "ReferenceDatabase.h"

#include "backup/BackupArchive.h"
#include "platform/FileSync.h"
#include "store/PersonStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace yw;

namespace
{

constexpr int RelatedFiles = 1000;
constexpr int RelatedBytes = 100 * 1024;

bench::ReferenceShape shapeFor(int persons)
{
    return {persons, std::min(10000, persons / 2)};
}

// The related files, made once per run.
const QString &relatedFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString f = dir.filePath(QStringLiteral("相关资料/"));
        QRandomGenerator random(20261213);
        QByteArray bytes(RelatedBytes, Qt::Uninitialized);
        for (int i = 0; i < RelatedFiles; ++i) {
            const QString path = f + QStringLiteral("人%1/照片%2.jpg").arg(i / 10).arg(i);
            QDir().mkpath(QFileInfo(path).absolutePath());
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        return f;
    }();
    return folder;
}

QString databaseFor(const benchmark::State &state)
{
    return bench::referenceDatabase(shapeFor(int(state.range(0))),
                                    state.range(1) ? QStringLiteral("bench-password") : QString());
}

void BM_Backup(benchmark::State &state)
{
    const QString path = databaseFor(state);
    const QString related = relatedFolder();
    PersonStore store;
    const QString password = state.range(1) ? QStringLiteral("bench-password") : QString();
    if (path.isEmpty() || store.open(path, password, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    QTemporaryDir out;
    qint64 bytes = 0;
    for (auto _ : state) {
        backup::BackupJob job;
        job.target = out.filePath(QStringLiteral("备份.zip"));
        job.relatedFolder = related;
        job.manifest.made = QDateTime::currentDateTime();
        QString error;
        if (!backup::takeSnapshot(store, path, job, &error))
            return state.SkipWithError(error.toStdString().c_str());
        const backup::Outcome outcome = backup::write(job);
        if (!outcome.ok)
            return state.SkipWithError(outcome.error.toStdString().c_str());
        bytes = QFileInfo(job.target).size();
    }
    state.counters["archive_MB"] = double(bytes) / (1 << 20);
}

void BM_Backup_Floor(benchmark::State &state)
{
    const QString path = databaseFor(state);
    const QString related = relatedFolder();
    QStringList files{path};
    for (const QString &relative : backup::relatedFiles(related))
        files << related + relative;
    QTemporaryDir out;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (auto _ : state) {
        QFile target(out.filePath(QStringLiteral("副本.bin")));
        target.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QString &f : files) {
            QFile in(f);
            in.open(QIODevice::ReadOnly);
            for (qint64 n; (n = in.read(block.data(), block.size())) > 0;)
                target.write(block.constData(), n);
        }
        target.close();
        // The archive is synced before it is renamed into place; the floor is made as durable.
        platform::syncFile(target.fileName());
    }
}

} // namespace

// range(0): persons; range(1): 1 for the protected copy (stored as it is), 0 for the plain file (compressed).
BENCHMARK(BM_Backup)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup_Floor)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
