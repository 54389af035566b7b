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

#include <sys/resource.h>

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
        return store.addBlankRecord() &&
               store.write({{Field::ItemNumber, i}, {Field::Name, QStringLiteral("人%1").arg(i)}});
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
            return {false, false, error};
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
            if (addPerson(1000 + i) && store.write(Field::Name, QStringLiteral("改%1").arg(i)) && t.commit())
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
    EXPECT_EQ(restored.read(Field::Name).toString(), QStringLiteral("人200"));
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
        {"相关资料/a\nb", false},
        {"", false},
        {"相关资料/", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(backup::isSafeEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

} // namespace
