// The backup archive: a consistent copy of the open database while records are being saved, checksums an outside
// reader agrees with, damaged archives refused before anything is unpacked, protected files kept encrypted, the
// retention of automatic backups and failed writes that leave nothing behind.
#include "backup/BackupArchive.h"
#include "backup/BackupSettings.h"
#include "files/FileProgress.h"
#include "store/PersonStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/WaitFor.h"

#include <QDirIterator>
#include <QMap>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

using namespace yw;

namespace
{

QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a short Python script over an archive with zipfile; its standard output, trimmed.
QString python(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class BackupArchive : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString dbPath;
    QString related;
    PersonStore store;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dbPath = dir.filePath(QStringLiteral("家人.edb"));
        related = dir.filePath(QStringLiteral("相关资料/"));
        ASSERT_TRUE(store.create(dbPath));
        ASSERT_EQ(store.open(dbPath, {}, ShareMode::Exclusive), OpenResult::Success);
        ASSERT_TRUE(store.beginTransaction());
        for (int i = 1; i <= 200; ++i)
            ASSERT_TRUE(addPerson(i));
        ASSERT_TRUE(store.commit());
        writeFile(related + QStringLiteral("照片1.jpg"), QByteArray(70000, 'j'));
        writeFile(related + QStringLiteral("张三/简历.txt"), QByteArray("张三的简历").repeated(100));
        writeFile(related + QStringLiteral("空.doc"), {});
    }

    bool addPerson(int i)
    {
        return store.addBlankRecord() && store.write({{F::项目编号, i}, {F::姓名, QStringLiteral("人%1").arg(i)}});
    }

    backup::Outcome backUp(const QString &target, const std::function<void()> &meanwhile = {})
    {
        backup::BackupJob job;
        job.target = target;
        job.relatedFolder = related;
        job.manifest.programVersion = QStringLiteral("2.5");
        job.manifest.made = QDateTime(QDate(2026, 12, 13), QTime(22, 0));
        QString error;
        if (!backup::takeSnapshot(store, dbPath, job, &error))
            return {false, false, error, {}};
        FileProgress progress;
        backup::Outcome outcome;
        std::thread worker([&] { outcome = backup::write(job, &progress); });
        if (meanwhile)
            meanwhile();
        worker.join();
        return outcome;
    }

    // The names in the folder, recursively, hidden ones included.
    static QStringList contents(const QString &folder)
    {
        QStringList names;
        QDir d(folder);
        for (const QFileInfo &i : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            names << i.fileName();
        return names;
    }
};

TEST_F(BackupArchive, TakenWhileRecordsAreSavedRestoresToAWholeDatabase)
{
    const QString archive = dir.filePath(QStringLiteral("备份/家人.zip"));
    // Edits keep being saved on the window's thread while the worker packs the archive.
    int saved = 0;
    const backup::Outcome outcome = backUp(archive, [&] {
        for (int i = 0; i < 60; ++i) {
            StoreTransaction t(store);
            if (addPerson(1000 + i) && store.write(F::姓名, QStringLiteral("改%1").arg(i)) && t.commit())
                ++saved;
        }
    });
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(saved, 60);
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("备份"))), QStringList{QStringLiteral("家人.zip")});

    QString error;
    const std::optional<backup::Manifest> manifest = backup::inspect(archive, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    EXPECT_EQ(manifest->recordCount, 200);
    EXPECT_EQ(manifest->databaseName, QStringLiteral("家人.edb"));
    EXPECT_FALSE(manifest->protectedDatabase);
    EXPECT_EQ(manifest->programVersion, QStringLiteral("2.5"));

    const QString out = dir.filePath(QStringLiteral("恢复"));
    const backup::Outcome unpacked = backup::verify(archive, *manifest, out);
    ASSERT_TRUE(unpacked.ok) << unpacked.error.toStdString();
    PersonStore restored;
    ASSERT_EQ(restored.open(out + QStringLiteral("/家人.edb"), {}, ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(restored.recordCount(), 200);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(restored.handle(), "PRAGMA integrity_check", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok");
    sqlite3_finalize(s);
    EXPECT_TRUE(restored.findRecord(200));
    EXPECT_EQ(restored.read(F::姓名).toString(), QStringLiteral("人200"));
    for (const QString &name : {QStringLiteral("照片1.jpg"), QStringLiteral("张三/简历.txt"), QStringLiteral("空.doc")})
        EXPECT_EQ(readFile(out + QStringLiteral("/相关资料/") + name), readFile(related + name)) << name.toStdString();
}

TEST_F(BackupArchive, ChecksumsMatchWhatAnOutsideReaderComputes)
{
    const QString archive = dir.filePath(QStringLiteral("家人.zip"));
    ASSERT_TRUE(backUp(archive).ok);
    // Python's zipfile reads every entry (checking its CRC) and hashes it against the manifest.
    const QString script = QStringLiteral(R"(
import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
m = json.loads(z.read('缘网簿备份.json'))
listed = {f['name'] for f in m['files']} | {'缘网簿备份.json'}
assert listed == set(z.namelist()), (listed, z.namelist())
for f in m['files']:
    data = z.read(f['name'])
    assert len(data) == f['size'] and hashlib.sha256(data).hexdigest() == f['sha256'], f['name']
print(len(m['files']), m['records'], m['database'])
)");
    EXPECT_EQ(python(script, {archive}), QStringLiteral("4 200 家人.edb"));
}

TEST_F(BackupArchive, ArchiveInsideTheRelatedFolderDoesNotPackItself)
{
    const QString archive = related + QStringLiteral("家人.zip");
    ASSERT_TRUE(backUp(archive).ok);
    ASSERT_TRUE(backUp(archive).ok); // again, over the first one
    QString error;
    const std::optional<backup::Manifest> manifest = backup::inspect(archive, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    QStringList names;
    for (const backup::ManifestEntry &e : manifest->entries)
        names << e.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("家人.edb"), QStringLiteral("相关资料/张三/简历.txt"),
                                  QStringLiteral("相关资料/照片1.jpg"), QStringLiteral("相关资料/空.doc")}));
}

TEST_F(BackupArchive, DamagedArchivesAreRefusedNamingWhatIsWrong)
{
    const QString good = dir.filePath(QStringLiteral("好.zip"));
    ASSERT_TRUE(backUp(good).ok);
    // Each case rewrites a copy of the good archive with Python, as damage or tampering would leave it.
    const QString header = QStringLiteral(R"(
import sys, zipfile, shutil
src, dst = sys.argv[1], sys.argv[2]
def rewrite(change):
    zin = zipfile.ZipFile(src)
    with zipfile.ZipFile(dst, 'w') as zout:
        for info in zin.infolist():
            data = change(info.filename, zin.read(info.filename))
            if data is not None:
                zout.writestr(info, data)
)");
    struct Case {
        const char *what;
        QString script;
        QString expected; // part of the message
        bool manifestReadable;
    };
    const Case cases[] = {
        {"flipped byte in a stored file", QStringLiteral(R"(
shutil.copy(src, dst)
z = zipfile.ZipFile(src)
i = z.getinfo('相关资料/照片1.jpg')
with open(dst, 'r+b') as f:
    f.seek(i.header_offset + 26)
    n, e = int.from_bytes(f.read(2), 'little'), int.from_bytes(f.read(2), 'little')
    at = i.header_offset + 30 + n + e + i.compress_size // 2
    f.seek(at); b = f.read(1); f.seek(at); f.write(bytes([b[0] ^ 1]))
)"),
         QStringLiteral("相关资料/照片1.jpg"), true},
        {"flipped byte in the compressed database", QStringLiteral(R"(
shutil.copy(src, dst)
z = zipfile.ZipFile(src)
i = z.getinfo('家人.edb')
with open(dst, 'r+b') as f:
    f.seek(i.header_offset + 26)
    n, e = int.from_bytes(f.read(2), 'little'), int.from_bytes(f.read(2), 'little')
    at = i.header_offset + 30 + n + e + i.compress_size // 2
    f.seek(at); b = f.read(1); f.seek(at); f.write(bytes([b[0] ^ 0x10]))
)"),
         QStringLiteral("家人.edb"), true},
        {"a file altered with a fresh CRC",
         QStringLiteral("rewrite(lambda n, d: d[:-1] + b'X' if n.endswith('.txt') else d)"),
         QStringLiteral("相关资料/张三/简历.txt"), true},
        {"a file missing", QStringLiteral("rewrite(lambda n, d: None if n.endswith('.jpg') else d)"),
         QStringLiteral("缺少文件“相关资料/照片1.jpg”"), true},
        {"a file not in the manifest",
         QStringLiteral(
             "rewrite(lambda n, d: d)\nwith zipfile.ZipFile(dst, 'a') as z: z.writestr('相关资料/多余.txt', 'x')"),
         QStringLiteral("清单之外的文件“相关资料/多余.txt”"), true},
        {"a manifest naming a path outside the folder",
         QStringLiteral("rewrite(lambda n, d: d.replace('相关资料/空.doc'.encode(), '相关资料/../../空.doc'.encode()) "
                        "if n.endswith('.json') else d)"),
         QStringLiteral("清单有误"), false},
        {"two entries of one name",
         QStringLiteral(
             "rewrite(lambda n, d: d)\nwith zipfile.ZipFile(dst, 'a') as z: z.writestr('相关资料/照片1.jpg', 'x')"),
         QStringLiteral("同名"), false},
        {"no manifest", QStringLiteral("rewrite(lambda n, d: None if n.endswith('.json') else d)"),
         QStringLiteral("不是缘网簿的备份"), false},
        {"cut short", QStringLiteral("open(dst, 'wb').write(open(src, 'rb').read()[:5000])"),
         QStringLiteral("无法打开备份文件"), false},
    };
    const QString bad = dir.filePath(QStringLiteral("坏.zip"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(bad);
        python(header + c.script, {good, bad});
        QString error;
        const std::optional<backup::Manifest> manifest = backup::inspect(bad, &error);
        ASSERT_EQ(manifest.has_value(), c.manifestReadable) << error.toStdString();
        if (manifest) {
            const backup::Outcome checked = backup::verify(bad, *manifest);
            EXPECT_FALSE(checked.ok);
            error = checked.error;
        }
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
    }
}

TEST_F(BackupArchive, ProtectedDatabaseStaysEncryptedAndNeedsItsPassword)
{
    ASSERT_TRUE(store.setPassword(QStringLiteral("秘密pw")));
    const QString archive = dir.filePath(QStringLiteral("家人.zip"));
    ASSERT_TRUE(backUp(archive).ok);
    QString error;
    const std::optional<backup::Manifest> manifest = backup::inspect(archive, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    EXPECT_TRUE(manifest->protectedDatabase);
    // The entry holds the file as it lies on disk.
    store.close();
    EXPECT_EQ(manifest->entries.front().sha256, sha256Of(dbPath));
    const QString out = dir.filePath(QStringLiteral("恢复"));
    ASSERT_TRUE(backup::verify(archive, *manifest, out).ok);
    const QString restored = out + QStringLiteral("/家人.edb");
    EXPECT_TRUE(PersonStore::isProtected(restored));
    EXPECT_FALSE(readFile(restored).contains(QStringLiteral("人200").toUtf8()));
    PersonStore reopened;
    EXPECT_NE(reopened.open(restored, {}, ShareMode::Exclusive), OpenResult::Success);
    ASSERT_EQ(reopened.open(restored, QStringLiteral("秘密pw"), ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(reopened.recordCount(), 200);
}

TEST_F(BackupArchive, SnapshotIsRefusedInsideAnOpenTransaction)
{
    ASSERT_TRUE(store.beginTransaction());
    ASSERT_TRUE(addPerson(500));
    QString error;
    EXPECT_FALSE(store.copyFileTo(dir.filePath(QStringLiteral("副本.edb")), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("副本.edb"))));
    store.rollback();
    EXPECT_TRUE(store.copyFileTo(dir.filePath(QStringLiteral("副本.edb")), &error)) << error.toStdString();
}

// The folder made read-only; root ignores the mode bits, so it is made immutable as well where that is allowed.
struct ReadOnlyFolder {
    QString path;
    bool immutable = false;
    explicit ReadOnlyFolder(const QString &p) : path(p)
    {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (writable())
            immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool writable() const
    {
        QFile probe(path + QStringLiteral("/.probe"));
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok)
            probe.remove();
        return ok;
    }
};

TEST_F(BackupArchive, FailedWritesSayWhyAndLeaveNothingBehind)
{
    {
        ReadOnlyFolder readOnly(dir.filePath(QStringLiteral("只读")));
        if (readOnly.writable())
            GTEST_SKIP() << "no way to make a folder read-only here";
        const backup::Outcome outcome = backUp(readOnly.path + QStringLiteral("/家人.zip"));
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("无法在文件夹"))) << outcome.error.toStdString();
        EXPECT_TRUE(contents(readOnly.path).isEmpty());
    }
    // A disk that fills up half way: the snapshot fits, the archive does not.
    const QString folder = dir.filePath(QStringLiteral("满"));
    QDir().mkpath(folder);
    writeFile(related + QStringLiteral("大.bin"), QByteArray(4 << 20, 'x').replace(1000, 1, "y"));
    for (int i = 0; i < 4; ++i)
        writeFile(related + QStringLiteral("大%1.jpg").arg(i), QByteArray(1 << 20, char('a' + i)));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 2 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const backup::Outcome outcome = backUp(folder + QStringLiteral("/家人.zip"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("无法写入备份文件"))) << outcome.error.toStdString();
    EXPECT_TRUE(contents(folder).isEmpty()) << contents(folder).join(u' ').toStdString();
}

// Every file that holds the database's contents is made no more readable than the database file itself, whatever
// the umask would allow: the file after a password change or removal, the snapshot, the archive, and what a restore
// unpacks (no wider than the archive).
TEST_F(BackupArchive, FilesHoldingTheDatabaseAreNoWiderThanIt)
{
    const mode_t oldMask = ::umask(0);
    struct Restore {
        mode_t mask;
        ~Restore() { ::umask(mask); }
    } restoreMask{oldMask};
    auto modeOf = [](const QString &path) {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    for (const int mode : {0600, 0640}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(dbPath).constData(), mode_t(mode)), 0);
        ASSERT_TRUE(store.setPassword(QStringLiteral("pw")));
        EXPECT_EQ(modeOf(dbPath), mode) << "after a password was set";
        ASSERT_TRUE(store.setPassword({}));
        EXPECT_EQ(modeOf(dbPath), mode) << "after the password was removed";

        backup::BackupJob job;
        job.target = dir.filePath(QStringLiteral("备份%1/家人.zip").arg(mode, 0, 8));
        job.relatedFolder = related;
        QString error;
        ASSERT_TRUE(backup::takeSnapshot(store, dbPath, job, &error)) << error.toStdString();
        EXPECT_EQ(modeOf(job.snapshotPath), mode) << "snapshot";
        ASSERT_TRUE(backup::write(job).ok);
        EXPECT_EQ(modeOf(job.target), mode) << "archive";

        const std::optional<backup::Manifest> manifest = backup::inspect(job.target, &error);
        ASSERT_TRUE(manifest) << error.toStdString();
        const QString out = dir.filePath(QStringLiteral("恢复%1").arg(mode, 0, 8));
        ASSERT_TRUE(backup::verify(job.target, *manifest, out).ok);
        for (const backup::ManifestEntry &e : manifest->entries)
            EXPECT_EQ(modeOf(out + u'/' + e.name), mode) << e.name.toStdString();
    }
}

// The folder a restore goes to, with links the user or someone else left there: nothing is ever written through a
// link. A link in a file's place is renamed aside like any file in the way; a linked folder on the way stops the
// restore before anything is moved.
TEST_F(BackupArchive, RestoreNeverWritesThroughALink)
{
    const QString archive = dir.filePath(QStringLiteral("家人.zip"));
    ASSERT_TRUE(backUp(archive).ok);
    QString error;
    const std::optional<backup::Manifest> manifest = backup::inspect(archive, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    const QString outside = dir.filePath(QStringLiteral("别处"));
    QDir().mkpath(outside);
    auto link = [](const QString &to, const QString &at) {
        QDir().mkpath(QFileInfo(at).absolutePath());
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0);
    };
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 0));
    {
        SCOPED_TRACE("dangling links in the files' places");
        const QString folder = dir.filePath(QStringLiteral("目标1"));
        link(outside + QStringLiteral("/新.edb"), folder + QStringLiteral("/家人.edb"));
        link(outside + QStringLiteral("/新.jpg"), folder + QStringLiteral("/相关资料/照片1.jpg"));
        link(related + QStringLiteral("空.doc"), folder + QStringLiteral("/相关资料/空.doc")); // same content
        const QString staging = dir.filePath(QStringLiteral("暂存1"));
        ASSERT_TRUE(backup::verify(archive, *manifest, staging).ok);
        ASSERT_TRUE(backup::placeUnpacked(*manifest, staging, folder, QStringLiteral("家人.edb"), when, &error))
            << error.toStdString();
        EXPECT_EQ(contents(outside), QStringList{});
        for (const backup::ManifestEntry &e : manifest->entries) {
            const QFileInfo placed(folder + u'/' + e.name);
            EXPECT_TRUE(placed.isFile() && !placed.isSymLink()) << e.name.toStdString();
            EXPECT_EQ(sha256Of(placed.filePath()), e.sha256) << e.name.toStdString();
        }
        // What was in the way is kept under the backup folder, at the same places.
        const QString aside = folder + QStringLiteral("/备份/恢复前 2026-12-14 09.00.00");
        EXPECT_TRUE(QFileInfo(aside + QStringLiteral("/家人.edb")).isSymLink());
        EXPECT_TRUE(QFileInfo(aside + QStringLiteral("/相关资料/空.doc")).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(staging));
    }
    {
        SCOPED_TRACE("a linked folder on the way");
        const QString folder = dir.filePath(QStringLiteral("目标2"));
        link(outside, folder + QStringLiteral("/相关资料/张三"));
        const QStringList before = contents(folder);
        const QString staging = dir.filePath(QStringLiteral("暂存2"));
        ASSERT_TRUE(backup::verify(archive, *manifest, staging).ok);
        EXPECT_FALSE(backup::placeUnpacked(*manifest, staging, folder, QStringLiteral("家人.edb"), when, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("链接"))) << error.toStdString();
        EXPECT_EQ(contents(outside), QStringList{});
        EXPECT_EQ(contents(folder), before);
        EXPECT_EQ(contents(folder + QStringLiteral("/相关资料")), QStringList{QStringLiteral("张三")});
    }
}

// Every file below a folder with its content, links as links, to compare a folder before and after.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        found[name] = info.isSymLink() ? "link:" + info.symLinkTarget().toUtf8()
                      : info.isDir()   ? QByteArray("folder")
                                       : sha256Of(info.filePath());
    }
    return found;
}

// A restore that fails half way puts back what it moved: the folder is as it was, and the message says so.
TEST_F(BackupArchive, RestoreThatFailsHalfWayLeavesTheFolderAsItWas)
{
    const QString archive = dir.filePath(QStringLiteral("家人.zip"));
    ASSERT_TRUE(backUp(archive).ok);
    QString error;
    const std::optional<backup::Manifest> manifest = backup::inspect(archive, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    // The folder holds an older database, an older picture and nothing of "张三".
    const QString folder = dir.filePath(QStringLiteral("目标"));
    writeFile(folder + QStringLiteral("/家人.edb"), "旧的数据库");
    writeFile(folder + QStringLiteral("/相关资料/照片1.jpg"), "旧的照片");
    writeFile(folder + QStringLiteral("/相关资料/别的.txt"), "别的");
    const QMap<QString, QByteArray> before = tree(folder);
    ASSERT_EQ(before.size(), 4);

    // The last entry cannot be moved (it vanished from the staging folder): the database and the picture before it
    // were placed already, and the older ones renamed aside.
    const QString staging = dir.filePath(QStringLiteral("暂存"));
    ASSERT_TRUE(backup::verify(archive, *manifest, staging).ok);
    ASSERT_EQ(manifest->entries.back().name, QStringLiteral("相关资料/空.doc"));
    ASSERT_TRUE(QFile::remove(staging + QStringLiteral("/相关资料/空.doc")));
    EXPECT_FALSE(backup::placeUnpacked(*manifest, staging, folder, QStringLiteral("家人.edb"),
                                       QDateTime(QDate(2026, 12, 14), QTime(9, 0)), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("恢复原样"))) << error.toStdString();
    EXPECT_EQ(tree(folder), before);
    EXPECT_FALSE(QFileInfo::exists(staging));
}

// An archive whose entries yield more than its manifest lists is refused as soon as the excess shows, not after
// inflating all of it.
TEST_F(BackupArchive, EntryLongerThanItsManifestSaysIsCutShort)
{
    const QString good = dir.filePath(QStringLiteral("好.zip"));
    ASSERT_TRUE(backUp(good).ok);
    // 64 MiB of zeros deflate to some 64 KiB; the manifest still says the file is empty.
    const QString bomb = dir.filePath(QStringLiteral("炸.zip"));
    python(QStringLiteral(R"(
import sys, zipfile
zin = zipfile.ZipFile(sys.argv[1])
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as zout:
    for info in zin.infolist():
        data = zin.read(info.filename)
        if info.filename.endswith('空.doc'):
            data = bytes(64 << 20)
        zout.writestr(info.filename, data)
)"),
           {good, bomb});
    QString error;
    const std::optional<backup::Manifest> manifest = backup::inspect(bomb, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    qint64 listed = 0;
    for (const backup::ManifestEntry &e : manifest->entries)
        listed += e.size;
    for (const bool unpack : {false, true}) {
        SCOPED_TRACE(unpack);
        FileProgress progress;
        const QString out = unpack ? dir.filePath(QStringLiteral("恢复")) : QString();
        const backup::Outcome checked = backup::verify(bomb, *manifest, out, &progress);
        EXPECT_FALSE(checked.ok);
        EXPECT_TRUE(checked.error.contains(QStringLiteral("相关资料/空.doc"))) << checked.error.toStdString();
        EXPECT_LE(progress.bytesDone.load(), listed);
        if (unpack) {
            EXPECT_LE(QFileInfo(out + QStringLiteral("/相关资料/空.doc")).size(), 0);
        }
    }
}

// A backup killed half way leaves its snapshot and unfinished archive behind; the next backup into that folder
// removes them, and never a file of another name.
TEST_F(BackupArchive, LeftoversOfAKilledBackupGoAtTheNextOne)
{
    // Enough to pack that the kill falls inside the work.
    QByteArray noise(16 << 20, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : noise)
        c = char((x = x * 1103515245u + 12345u) >> 24);
    writeFile(related + QStringLiteral("噪声.bin"), noise);
    const QString folder = dir.filePath(QStringLiteral("备份"));
    QDir().mkpath(folder);
    const QStringList others = {QStringLiteral("下载.zip.part"), QStringLiteral(".家人.zip.snapshot"),
                                QStringLiteral("家人.zip.part.abc")};
    for (const QString &o : others)
        writeFile(folder + u'/' + o, "别人的");
    store.close();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Backs up again and again until it is killed.
        PersonStore own;
        if (own.open(dbPath, {}, ShareMode::Exclusive) != OpenResult::Success)
            ::_exit(2);
        for (int i = 0;; ++i) {
            backup::BackupJob job;
            job.target = folder + QStringLiteral("/家人%1.zip").arg(i);
            job.relatedFolder = related;
            QString error;
            if (!backup::takeSnapshot(own, dbPath, job, &error) || !backup::write(job).ok)
                ::_exit(3);
        }
    }
    // Killed while an unfinished archive is being written.
    const QStringList base = contents(folder);
    const bool packing = test::waitFor(
        [&] {
            for (const QString &name : contents(folder))
                if (!base.contains(name) && !name.endsWith(QStringLiteral(".zip")) && name.contains(u'.') &&
                    !name.endsWith(QStringLiteral(".snapshot")))
                    return true;
            return false;
        },
        60000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(packing);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto leftovers = [&] {
        QStringList found;
        for (const QString &name : contents(folder))
            if (!others.contains(name) && !name.endsWith(QStringLiteral(".zip")))
                found << name;
        return found;
    };
    ASSERT_FALSE(leftovers().isEmpty());

    ASSERT_EQ(store.open(dbPath, {}, ShareMode::Exclusive), OpenResult::Success);
    ASSERT_TRUE(backUp(folder + QStringLiteral("/再一次.zip")).ok);
    EXPECT_EQ(leftovers(), QStringList{});
    for (const QString &o : others)
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + o)) << o.toStdString();
}

// Every related file goes into the backup whatever its name holds (line breaks and tabs included) and comes back
// under the same name; a name that cannot be an entry name unchanged is named in the outcome, never dropped in
// silence.
TEST_F(BackupArchive, EveryRelatedFileIsPackedOrNamedAsLeftOut)
{
    const QStringList odd = {QStringLiteral("换行\n名.txt"), QStringLiteral("制表\t符.txt"),
                             QStringLiteral("张三/回车\r.jpg")};
    for (const QString &name : odd)
        writeFile(related + name, name.toUtf8());
    writeFile(related + QStringLiteral("反斜杠\\名.txt"), "b");
    const QByteArray notUtf8 = QFile::encodeName(related) + "\xff\xfe.txt";
    const int fd = ::open(notUtf8.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const QString archive = dir.filePath(QStringLiteral("家人.zip"));
    const backup::Outcome outcome = backUp(archive);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.leftOut, (QStringList{QStringLiteral("反斜杠\\名.txt"), QFile::decodeName("\xff\xfe.txt")}));
    QString error;
    const std::optional<backup::Manifest> manifest = backup::inspect(archive, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    EXPECT_EQ(manifest->entries.size(), 4u + odd.size());
    const QString out = dir.filePath(QStringLiteral("恢复"));
    ASSERT_TRUE(backup::verify(archive, *manifest, out).ok);
    for (const QString &name : odd)
        EXPECT_EQ(readFile(out + QStringLiteral("/相关资料/") + name), name.toUtf8()) << name.toStdString();
}

// A restore killed after unpacking leaves a full copy of the database in its staging folder; the next restore into
// that folder removes it.
TEST_F(BackupArchive, LeftoversOfAKilledRestoreGoAtTheNextOne)
{
    const QString archive = dir.filePath(QStringLiteral("家人.zip"));
    ASSERT_TRUE(backUp(archive).ok);
    QString error;
    const std::optional<backup::Manifest> manifest = backup::inspect(archive, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    const QString folder = dir.filePath(QStringLiteral("目标"));
    QDir().mkpath(folder);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Unpacks and ends without a word, as a killed process would.
        QString why;
        const QString staging = backup::makeStagingFolder(folder, &why);
        ::_exit(!staging.isEmpty() && backup::verify(archive, *manifest, staging).ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList left = contents(folder);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(QFileInfo(folder + u'/' + left[0]).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    const QString staging = backup::makeStagingFolder(folder, &error);
    ASSERT_FALSE(staging.isEmpty()) << error.toStdString();
    EXPECT_EQ(contents(folder), QStringList{QFileInfo(staging).fileName()});
}

// Sizes a manifest cannot honestly hold are refused when it is read, before any sum or conversion is made of them.
TEST(BackupManifest, ImpossibleSizesAreRefused)
{
    auto manifest = [](const QString &sizes) {
        QString files;
        const QStringList list = sizes.split(u',');
        for (int i = 0; i < list.size(); ++i)
            files += QStringLiteral(R"(%1{"name": "%2", "size": %3, "sha256": "%4"})")
                         .arg(i ? QStringLiteral(",") : QString(),
                              i ? QStringLiteral("相关资料/%1.txt").arg(i) : QStringLiteral("家人.edb"), list[i],
                              QString(64, u'a'));
        return QStringLiteral(R"({"format": "yuanwangbu-backup", "formatVersion": 1, "database": "家人.edb",
                                  "files": [%1]})")
            .arg(files)
            .toUtf8();
    };
    struct Case {
        const char *sizes;
        bool accepted;
    } cases[] = {
        {"0,10,1048576", true},
        {"1e300", false},
        {"-1", false},
        {"1.5", false},
        {"9007199254740993", false},
        {"4611686018427387904,4611686018427387904", false},
        {"4503599627370496,4503599627370496,4503599627370496", false},
    };
    for (const Case &c : cases) {
        const std::optional<backup::Manifest> m = backup::Manifest::fromJson(manifest(QString::fromLatin1(c.sizes)));
        EXPECT_EQ(m.has_value(), c.accepted) << c.sizes;
    }
}

TEST(BackupRetention, KeepsTheNewestAutomaticBackupsOfThatDatabaseOnly)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("家人.edb"));
    const QString folder = backup::automaticFolder(db);
    QDir().mkpath(folder);
    QStringList made;
    for (int day = 1; day <= 10; ++day) {
        const QString path = backup::automaticArchivePath(db, QDateTime(QDate(2026, 12, day), QTime(8, 0)));
        writeFile(path, "z");
        made << path;
    }
    // Two closes within one second get distinct names, the later one sorting as newer.
    const QString again = backup::automaticArchivePath(db, QDateTime(QDate(2026, 12, 10), QTime(8, 0)));
    EXPECT_TRUE(again.endsWith(QStringLiteral(" 02.zip"))) << again.toStdString();
    writeFile(again, "z");
    made << again;
    const QStringList others = {folder + QStringLiteral("朋友-自动备份-20261201-080000.zip"),
                                folder + QStringLiteral("家人-备份-2026年12月1日.zip"),
                                folder + QStringLiteral("说明.txt")};
    for (const QString &o : others)
        writeFile(o, "o");

    struct Case {
        int keep;
        int left;
    };
    for (const Case c : {Case{12, 11}, Case{7, 7}, Case{3, 3}, Case{0, 1}}) {
        backup::pruneAutomatic(db, c.keep);
        const QStringList left = backup::automaticArchives(db);
        ASSERT_EQ(left.size(), c.left) << c.keep;
        QStringList newestFirst = made.mid(made.size() - c.left);
        std::reverse(newestFirst.begin(), newestFirst.end());
        EXPECT_EQ(left, newestFirst) << c.keep;
    }
    for (const QString &o : others)
        EXPECT_TRUE(QFileInfo::exists(o)) << o.toStdString();
}

TEST(BackupNames, EntryNamesThatCouldLeaveTheFolderAreUnsafe)
{
    struct Case {
        const char *name;
        bool safe;
    } cases[] = {
        {"家人.edb", true},
        {"相关资料/a.jpg", true},
        {"相关资料/张三/b.txt", true},
        {"相关资料/../a", false},
        {"../家人.edb", false},
        {"/etc/passwd", false},
        {"相关资料//a", false},
        {"相关资料/./a", false},
        {"其他/a.jpg", false},
        {"家人.txt", false},
        {".edb", false},
        {"相关资料/a\nb\tc\r", true},
        {"相关资料/a\\b.jpg", false},
        {"相关资料\\..\\..\\a.edb", false},
        {"..\\a.edb", false},
        {"", false},
        {"相关资料/", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(backup::isSafeEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

} // namespace
