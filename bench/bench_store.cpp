// The person store beside the floor of plain SQLite doing the same reads and writes. Each figure is reported next
// to its "_Floor" twin from the same run, so the ratio can be quoted on a noisy machine.
#include "ReferenceDatabase.h"

#include "store/PersonStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <argon2.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace yw;

namespace
{

bench::ReferenceShape shapeFor(int persons)
{
    return {persons, std::min(10000, persons / 2)};
}

QString referenceFor(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(shapeFor(int(state.range(0))));
    if (path.isEmpty())
        state.SkipWithError("cannot build the reference database");
    return path;
}

// A plain SQLite connection to the same file, for the floors.
struct Plain {
    sqlite3 *db = nullptr;
    // The key is the text SQLCipher takes: a passphrase, or a raw key as x'<hex>'.
    explicit Plain(const QString &path, const QByteArray &keyText = {})
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (!keyText.isEmpty())
            sqlite3_key(db, keyText.constData(), int(keyText.size()));
        // As the store holds its file: without this every statement would take and drop the file lock.
        sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    ~Plain() { sqlite3_close(db); }
    sqlite3_stmt *prepare(const char *sql) const
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    }
};

std::vector<int> randomNumbers(int persons, int count)
{
    QRandomGenerator rng(7);
    const int first = bench::firstPersonNumber(shapeFor(persons));
    std::vector<int> numbers(static_cast<size_t>(count));
    for (int &n : numbers)
        n = first + rng.bounded(persons);
    return numbers;
}

void BM_FindRecord(benchmark::State &state)
{
    const QString path = referenceFor(state);
    PersonStore store;
    if (store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    const auto numbers = randomNumbers(int(state.range(0)), 4096);
    size_t i = 0;
    for (auto _ : state) {
        // From wherever the previous search left the cursor, as the program does.
        benchmark::DoNotOptimize(store.findRecord(numbers[i++ & 4095]));
    }
}

void BM_FindRecord_Floor(benchmark::State &state)
{
    Plain plain(referenceFor(state));
    sqlite3_stmt *s = plain.prepare("SELECT rowid FROM \"缘网簿\" WHERE \"项目编号\" = ?1 LIMIT 1");
    const auto numbers = randomNumbers(int(state.range(0)), 4096);
    size_t i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, numbers[i++ & 4095]);
        benchmark::DoNotOptimize(sqlite3_step(s));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

const QStringList TreeFields = {F::项目名称, F::项目编号, F::顶层位置号, F::子项编号数据, F::性别};

void BM_ScanTreeFields(benchmark::State &state)
{
    PersonStore store;
    if (store.open(referenceFor(state), {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    for (auto _ : state) {
        qint64 sum = 0;
        store.scan(TreeFields, [&](const ScanRow &r) {
            sum += r.text(0).size() + r.integer(1) + r.integer(2) + r.bytes(3).size() + r.text(4).size();
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * store.recordCount());
}

void BM_ScanTreeFields_Floor(benchmark::State &state)
{
    Plain plain(referenceFor(state));
    sqlite3_stmt *s = plain.prepare("SELECT \"项目名称\", \"项目编号\", \"顶层位置号\", \"子项编号数据\", \"性别\" "
                                    "FROM \"缘网簿\" ORDER BY rowid");
    qint64 rows = 0;
    for (auto _ : state) {
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
            sum += sqlite3_column_bytes(s, 0) + sqlite3_column_int(s, 1) + sqlite3_column_int(s, 2);
            benchmark::DoNotOptimize(sqlite3_column_blob(s, 3));
            benchmark::DoNotOptimize(sqlite3_column_text(s, 4));
            sum += sqlite3_column_bytes(s, 3) + sqlite3_column_bytes(s, 4);
            ++rows;
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(rows);
}

void BM_MaximumItemNumber(benchmark::State &state)
{
    PersonStore store;
    if (store.open(referenceFor(state), {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.maximum(F::项目编号));
}

void BM_MaximumItemNumber_Floor(benchmark::State &state)
{
    Plain plain(referenceFor(state));
    sqlite3_stmt *s = plain.prepare("SELECT max(\"项目编号\") FROM \"缘网簿\"");
    for (auto _ : state) {
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// Adding a tree item: a blank record and its tree fields, in one transaction, on a copy of the reference file.
QString scratchCopy(benchmark::State &state, const char *suffix)
{
    const QString source = referenceFor(state);
    const QString copy = source + QString::fromLatin1(suffix);
    QFile::remove(copy);
    QFile::copy(source, copy);
    return copy;
}

void BM_AddAndWriteRecord(benchmark::State &state)
{
    const QString path = scratchCopy(state, ".add.edb");
    PersonStore store;
    if (store.open(path, {}, ShareMode::Exclusive) != OpenResult::Success)
        return state.SkipWithError("open failed");
    int number = int(store.maximum(F::项目编号));
    const QByteArray children("\x05\x00\x00\x00", 4);
    for (auto _ : state) {
        StoreTransaction tx(store);
        store.addBlankRecord();
        store.write({{F::项目编号, ++number},
                     {F::项目名称, QStringLiteral("   未命名")},
                     {F::性别, Gender::Male},
                     {F::顶层位置号, 0},
                     {F::子项编号数据, children}});
        tx.commit();
    }
    store.close();
    QFile::remove(path);
}

void BM_AddAndWriteRecord_Floor(benchmark::State &state)
{
    const QString path = scratchCopy(state, ".addfloor.edb");
    Plain plain(path);
    sqlite3_stmt *s = plain.prepare("INSERT INTO \"缘网簿\" (\"项目编号\", \"项目名称\", \"性别\", \"顶层位置号\", "
                                    "\"子项编号数据\") VALUES (?1, ?2, ?3, ?4, ?5)");
    int number = 1 << 24;
    const QByteArray name = QStringLiteral("   未命名").toUtf8();
    const QByteArray gender = Gender::Male.toUtf8();
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, ++number);
        sqlite3_bind_text(s, 2, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 3, gender.constData(), int(gender.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 4, 0);
        sqlite3_bind_blob(s, 5, "\x05\x00\x00\x00", 4, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    QFile::remove(path);
}

void BM_Open(benchmark::State &state)
{
    const QString path = referenceFor(state);
    for (auto _ : state) {
        PersonStore store;
        benchmark::DoNotOptimize(store.open(path, {}, ShareMode::Exclusive));
    }
}

// Opening reads the rowids of every record; so does the floor.
void BM_Open_Floor(benchmark::State &state)
{
    const QString path = referenceFor(state);
    for (auto _ : state) {
        Plain plain(path);
        sqlite3_stmt *s = plain.prepare("SELECT rowid FROM \"缘网簿\" ORDER BY rowid");
        while (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
}

const QString BenchPassword = QStringLiteral("基准测试");

// The reads of an open: the rowids of every record, on a connection given its key as the text SQLCipher takes.
void readRowIds(const QString &path, const QByteArray &keyText)
{
    Plain plain(path, keyText);
    sqlite3_stmt *s = plain.prepare("SELECT rowid FROM \"缘网簿\" ORDER BY rowid");
    while (sqlite3_step(s) == SQLITE_ROW)
        benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
}

QByteArray saltOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(FileKey::SaltBytes) : QByteArray();
}

void derivationLabel(benchmark::State &state)
{
    state.SetLabel(QStringLiteral("Argon2id t=%1 m=%2MiB p=%3")
                       .arg(FileKey::Passes)
                       .arg(FileKey::MemoryKiB / 1024)
                       .arg(FileKey::Lanes)
                       .toStdString());
}

// Opening a protected file: the key derived from the password over the file's salt, then the reads of an open.
void BM_OpenEncrypted(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(shapeFor(int(state.range(0))), BenchPassword);
    for (auto _ : state) {
        PersonStore store;
        if (store.open(path, BenchPassword, ShareMode::Exclusive) != OpenResult::Success)
            return state.SkipWithError("open failed");
    }
    derivationLabel(state);
}

// The same reads with the key already derived: what the derivation adds is the difference.
void BM_OpenEncrypted_Floor(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(shapeFor(int(state.range(0))), BenchPassword);
    const std::optional<FileKey> key = FileKey::derive(BenchPassword, saltOf(path));
    if (!key)
        return state.SkipWithError("derivation failed");
    const QByteArray raw = "x'" + key->key.toHex() + "'";
    for (auto _ : state)
        readRowIds(path, raw);
}

// As protected files were opened before: SQLCipher's own PBKDF2-HMAC-SHA1 (64,000 rounds) from the passphrase, on
// a copy of the same file keyed that way.
void BM_OpenEncrypted_Pbkdf2(benchmark::State &state)
{
    const QString path =
        bench::referenceDatabase(shapeFor(int(state.range(0))), BenchPassword, bench::Keying::SqlcipherPbkdf2);
    const QByteArray passphrase = BenchPassword.toUtf8();
    for (auto _ : state)
        readRowIds(path, passphrase);
}

// The derivation alone, with the parameters of the file format.
void BM_DeriveKey(benchmark::State &state)
{
    const QByteArray salt(FileKey::SaltBytes, '\x5a');
    for (auto _ : state)
        benchmark::DoNotOptimize(FileKey::derive(BenchPassword, salt));
    derivationLabel(state);
}

// Argon2id called directly with the same parameters.
void BM_DeriveKey_Floor(benchmark::State &state)
{
    const QByteArray salt(FileKey::SaltBytes, '\x5a');
    const QByteArray password = BenchPassword.toUtf8();
    unsigned char key[FileKey::KeyBytes];
    for (auto _ : state)
        benchmark::DoNotOptimize(argon2id_hash_raw(FileKey::Passes, FileKey::MemoryKiB, FileKey::Lanes,
                                                   password.constData(), size_t(password.size()), salt.constData(),
                                                   size_t(salt.size()), key, sizeof key));
    derivationLabel(state);
}

// SQLCipher's PBKDF2 derivation alone, as it runs when a passphrase-keyed file is first read: a fresh connection,
// the passphrase and the first page (the connection and one page are a small fraction of the time).
void BM_DeriveKey_Pbkdf2(benchmark::State &state)
{
    const QString path = bench::referenceDatabase(shapeFor(100000), BenchPassword, bench::Keying::SqlcipherPbkdf2);
    const QByteArray file = path.toUtf8();
    const QByteArray passphrase = BenchPassword.toUtf8();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_key(db, passphrase.constData(), int(passphrase.size()));
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("wrong key");
        sqlite3_close(db);
    }
    state.SetLabel("PBKDF2-HMAC-SHA1 64000 rounds");
}

} // namespace

BENCHMARK(BM_FindRecord)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FindRecord_Floor)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ScanTreeFields)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanTreeFields_Floor)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaximumItemNumber)->Arg(100000);
BENCHMARK(BM_MaximumItemNumber_Floor)->Arg(100000);
BENCHMARK(BM_AddAndWriteRecord)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddAndWriteRecord_Floor)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_Floor)->Arg(100000)->Unit(benchmark::kMillisecond);
// The derivation runs in threads of its own: these are timed by the clock on the wall.
BENCHMARK(BM_OpenEncrypted)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_OpenEncrypted_Floor)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenEncrypted_Pbkdf2)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeriveKey)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_DeriveKey_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_DeriveKey_Pbkdf2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
