#include "StoreFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

using namespace yw;

namespace
{

QString sqlText(PersonStore &store, const QString &sql)
{
    sqlite3_stmt *s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(store.handle(), utf8.constData(), -1, &s, nullptr) != SQLITE_OK)
        return QStringLiteral("<error>");
    QString out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
        out += (out.isEmpty() ? QString() : QStringLiteral("|")) + QString::fromUtf8(t ? t : "NULL");
    }
    sqlite3_finalize(s);
    return out;
}

} // namespace

TEST_F(StoreFixture, CreatedFileHasTheSchemaInOrder)
{
    createOpen();
    EXPECT_EQ(store.recordCount(), 0);
    for (int i = 1; i <= 90; ++i)
        EXPECT_EQ(store.fieldName(i), PersonRecord::schema()[size_t(i - 1)].name) << i;
    EXPECT_EQ(store.fieldName(0), QString());
    EXPECT_EQ(store.fieldName(91), QString());
    EXPECT_EQ(store.fieldName(QStringLiteral("qq号")), QStringLiteral("QQ号"));
    EXPECT_EQ(store.fieldName(QStringLiteral("不存在")), QString());
    EXPECT_EQ(sqlText(store, QStringLiteral("PRAGMA table_info(\"缘网簿\")")).split(u'|').size(), 90);
}

TEST_F(StoreFixture, EveryFieldTypeRoundTripsAndNothingIsNull)
{
    createOpen();
    ASSERT_TRUE(store.addBlankRecord());
    // A blank record holds the empty values, never NULL.
    for (const FieldSpec &f : PersonRecord::schema())
        EXPECT_EQ(sqlText(store, QStringLiteral("SELECT count(*) FROM \"缘网簿\" WHERE \"%1\" IS NULL").arg(f.name)),
                  QStringLiteral("0"))
            << f.name.toStdString();

    QByteArray portrait("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\x00", 18);
    portrait.append(QByteArray(5000, '\0'));
    const std::vector<std::pair<QString, QVariant>> values = {
        {QStringLiteral("姓名"), QStringLiteral("张三丰")},
        {QStringLiteral("项目编号"), -2147483647},
        {QStringLiteral("生日准确"), true},
        {QStringLiteral("头像"), portrait},
        {QStringLiteral("一般备注"), QStringLiteral("第一行\r\n第二行  ■◎")},
        {QStringLiteral("职业备注"), QStringLiteral("0123")},
        {QStringLiteral("QQ号"), QStringLiteral("😀emoji")},
    };
    ASSERT_TRUE(store.write(values));
    store.goFirst();
    for (const auto &[name, value] : values)
        EXPECT_EQ(store.read(name), value) << name.toStdString();
    EXPECT_EQ(store.read(QStringLiteral("显示农历")), QVariant(false));
    EXPECT_EQ(store.read(QStringLiteral("子项编号数据")), QVariant(QByteArray("")));
    // A note of digits stays text.
    EXPECT_EQ(sqlText(store, QStringLiteral("SELECT typeof(\"职业备注\") FROM \"缘网簿\"")), QStringLiteral("text"));

    // By position, counting from 1.
    ASSERT_TRUE(store.write(11, QStringLiteral("李四")));
    EXPECT_EQ(store.read(11), QVariant(QStringLiteral("李四")));

    // The whole record reads back with the values written.
    const auto rec = store.readRecord();
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->bytes(QStringLiteral("头像")), portrait);
    EXPECT_EQ(rec->text(QStringLiteral("姓名")), QStringLiteral("李四"));
}

TEST_F(StoreFixture, LongTextIsCutAtACharacterBoundary)
{
    createOpen();
    ASSERT_TRUE(store.addBlankRecord());
    struct Case {
        const char *field;
        QString written;
        QString stored;
    } cases[] = {
        // 30 bytes: fifteen Chinese characters.
        {"项目名称", QString(20, QChar(u'中')), QString(15, QChar(u'中'))},
        // An odd byte left over is not filled with half a character.
        {"姓名", QStringLiteral("a") + QString(20, QChar(u'中')), QStringLiteral("a") + QString(14, QChar(u'中'))},
        // "星级" holds 4 bytes; a supplementary character takes 4.
        {"星级", QStringLiteral("😀😀"), QStringLiteral("😀")},
        {"星级", QStringLiteral("3"), QStringLiteral("3")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(store.write(QString::fromUtf8(c.field), c.written));
        EXPECT_EQ(store.read(QString::fromUtf8(c.field)).toString(), c.stored) << c.field;
    }
}

TEST_F(StoreFixture, PositioningAndFind)
{
    createOpen();
    addNumbered({5, 7, 5, 9});
    EXPECT_EQ(store.recordCount(), 4);
    ASSERT_TRUE(store.goTo(2));
    EXPECT_EQ(store.read(F::项目编号).toInt(), 7);
    EXPECT_FALSE(store.goTo(0));
    EXPECT_FALSE(store.goTo(5));
    store.skip(2);
    EXPECT_EQ(store.currentRecordNumber(), 4);
    store.skip();
    EXPECT_TRUE(store.isPastLast());
    store.skip(-10);
    EXPECT_EQ(store.currentRecordNumber(), 1);
    EXPECT_EQ(store.read(QStringLiteral("不存在")), QVariant());

    // find searches forward from the current record, the current one included.
    store.goTo(2);
    ASSERT_TRUE(store.find(F::项目编号, 5));
    EXPECT_EQ(store.currentRecordNumber(), 3);
    ASSERT_TRUE(store.find(F::项目编号, 5));
    EXPECT_EQ(store.currentRecordNumber(), 3);
    store.goTo(4);
    EXPECT_FALSE(store.find(F::项目编号, 5));
    EXPECT_TRUE(store.isPastLast());
    EXPECT_EQ(store.read(F::项目名称), QVariant(QString("")));
    store.goFirst();
    ASSERT_TRUE(store.find(F::项目名称, QStringLiteral("人9")));
    EXPECT_EQ(store.currentRecordNumber(), 4);
}

TEST_F(StoreFixture, FindRecordGoesForwardFirstThenWraps)
{
    createOpen();
    addNumbered({5, 7, 5, 9});
    struct Case {
        int from;
        double number;
        bool found;
        int at;
    } cases[] = {
        {2, 5, true, 3},          // forward from record 2 finds the second 5
        {4, 5, true, 1},          // nothing forward: the first 5 in record order
        {1, 5, true, 1},          // the current record itself counts
        {1, 9.00000001, true, 4}, // within the tolerance
        {1, 9.0001, false, 0},    {3, 8, false, 0},
    };
    for (const Case &c : cases) {
        store.goTo(c.from);
        EXPECT_EQ(store.findRecord(c.number), c.found) << c.from << " " << c.number;
        if (c.found)
            EXPECT_EQ(store.currentRecordNumber(), c.at) << c.from << " " << c.number;
        else
            EXPECT_TRUE(store.isPastLast());
    }
}

TEST_F(StoreFixture, FindIfSeesTheChosenColumns)
{
    createOpen();
    addNumbered({1, 2, 3, 4});
    store.goTo(2);
    ASSERT_TRUE(store.findIf({F::项目编号, F::项目名称},
                             [](const ScanRow &r) { return r.integer(0) % 2 == 0 && r.text(1).startsWith(u'人'); }));
    EXPECT_EQ(store.currentRecordNumber(), 2);
    store.skip();
    ASSERT_TRUE(store.findIf({F::项目编号}, [](const ScanRow &r) { return r.integer(0) % 2 == 0; }));
    EXPECT_EQ(store.currentRecordNumber(), 4);
    EXPECT_FALSE(store.findIf({QStringLiteral("不存在")}, [](const ScanRow &) { return true; }));
}

TEST_F(StoreFixture, MaximumWithAndWithoutCondition)
{
    createOpen();
    EXPECT_EQ(store.maximum(F::项目编号), 0);
    addNumbered({3, 12, 8});
    EXPECT_EQ(store.maximum(F::项目编号), 12);
    EXPECT_EQ(store.maximum(F::项目编号, F::项目名称, QStringLiteral("人8")), 8);
    EXPECT_EQ(store.maximum(F::项目编号, F::项目名称, QStringLiteral("无人")), 0);
    EXPECT_EQ(store.maximum(QStringLiteral("不存在")), 0);
}

TEST_F(StoreFixture, MarkedRecordsStayUntilPurged)
{
    createOpen();
    addNumbered({1, 2, 3, 4});
    store.goTo(2);
    ASSERT_TRUE(store.markDeleted());
    store.goTo(4);
    ASSERT_TRUE(store.markDeleted());
    EXPECT_TRUE(store.isMarkedDeleted());
    store.goFirst();
    EXPECT_FALSE(store.isMarkedDeleted());
    EXPECT_EQ(store.recordCount(), 4);
    EXPECT_TRUE(store.findRecord(2));
    ASSERT_TRUE(store.purgeDeleted());
    EXPECT_EQ(store.recordCount(), 2);
    EXPECT_FALSE(store.findRecord(2));
    EXPECT_FALSE(store.findRecord(4));
    QList<int> left;
    store.scan({F::项目编号}, [&](const ScanRow &r) {
        left << r.integer(0);
        return true;
    });
    EXPECT_EQ(left, (QList<int>{1, 3}));
    // Appending after a purge keeps record order.
    addNumbered({9});
    store.goTo(3);
    EXPECT_EQ(store.read(F::项目编号).toInt(), 9);
    // Survives reopening.
    store.close();
    ASSERT_EQ(store.open(path(), QString(), ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(store.recordCount(), 3);
}

TEST_F(StoreFixture, ScanReadsInRecordOrderAndStopsEarly)
{
    createOpen();
    addNumbered({30, 10, 20});
    QList<int> seen;
    QStringList names;
    ASSERT_TRUE(store.scan({F::项目编号, F::项目名称}, [&](const ScanRow &r) {
        seen << r.integer(0);
        names << r.value(1).toString();
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (QList<int>{30, 10}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("人30"), QStringLiteral("人10")}));
    EXPECT_FALSE(store.scan({QStringLiteral("不存在")}, [](const ScanRow &) { return true; }));
}

TEST_F(StoreFixture, RolledBackTransactionLeavesNoTrace)
{
    createOpen();
    addNumbered({1});
    {
        StoreTransaction tx(store);
        addNumbered({2, 3});
        EXPECT_EQ(store.recordCount(), 3);
    }
    EXPECT_EQ(store.recordCount(), 1);
    EXPECT_FALSE(store.findRecord(2));
    {
        StoreTransaction outer(store);
        addNumbered({4});
        StoreTransaction inner(store);
        addNumbered({5});
        EXPECT_TRUE(inner.commit());
        EXPECT_TRUE(outer.commit());
    }
    store.close();
    ASSERT_EQ(store.open(path(), QString(), ShareMode::Shared), OpenResult::Success);
    EXPECT_EQ(store.recordCount(), 3);
}

TEST_F(StoreFixture, PasswordProtectsTheWholeFile)
{
    createOpen();
    addNumbered({1, 2, 3});
    store.goTo(2);
    ASSERT_TRUE(store.write(QStringLiteral("姓名"), QStringLiteral("保密的名字")));
    EXPECT_FALSE(PersonStore::isProtected(path()));
    EXPECT_TRUE(store.matchesPassword(QString()));
    ASSERT_TRUE(store.setPassword(QStringLiteral("密码 Abc1"))) << store.lastError().toStdString();
    // The position and every record survive the change.
    EXPECT_EQ(store.currentRecordNumber(), 2);
    EXPECT_EQ(store.recordCount(), 3);
    EXPECT_TRUE(store.matchesPassword(QStringLiteral("密码 Abc1")));
    EXPECT_FALSE(store.matchesPassword(QString()));
    store.close();

    EXPECT_TRUE(PersonStore::isProtected(path()));
    const QByteArray locked = fileBytes(path());
    EXPECT_FALSE(locked.contains(QStringLiteral("保密的名字").toUtf8()));
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".rekey")));
    // A wrong or missing password opens nothing and leaves the file as it was, byte for byte.
    for (const QString &wrong : {QString(), QStringLiteral("密码 abc1")}) {
        EXPECT_EQ(store.open(path(), wrong, ShareMode::Exclusive), OpenResult::NotDatabaseOrWrongPassword);
        EXPECT_FALSE(store.isOpen());
        EXPECT_EQ(fileBytes(path()), locked);
        EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
    }

    ASSERT_EQ(store.open(path(), QStringLiteral("密码 Abc1"), ShareMode::Exclusive), OpenResult::Success);
    ASSERT_TRUE(store.findRecord(2));
    EXPECT_EQ(store.read(QStringLiteral("姓名")).toString(), QStringLiteral("保密的名字"));
    EXPECT_FALSE(store.matchesPassword(QStringLiteral("密码 abc1")));

    // A change writes the file under a new salt; the old password no longer opens it and nothing is lost.
    store.markDeleted();
    ASSERT_TRUE(store.setPassword(QStringLiteral("新密码")));
    EXPECT_TRUE(store.isMarkedDeleted());
    store.close();
    const QByteArray changed = fileBytes(path());
    EXPECT_NE(changed.left(FileKey::SaltBytes), locked.left(FileKey::SaltBytes));
    EXPECT_EQ(store.open(path(), QStringLiteral("密码 Abc1"), ShareMode::Exclusive),
              OpenResult::NotDatabaseOrWrongPassword);
    ASSERT_EQ(store.open(path(), QStringLiteral("新密码"), ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(store.recordCount(), 3);
    for (int n : {1, 2, 3})
        EXPECT_TRUE(store.findRecord(n)) << n;
    ASSERT_TRUE(store.findRecord(2));
    EXPECT_EQ(store.read(QStringLiteral("姓名")).toString(), QStringLiteral("保密的名字"));

    // An empty password removes the protection: a plain SQLite file with every record.
    ASSERT_TRUE(store.setPassword(QString()));
    store.close();
    EXPECT_FALSE(PersonStore::isProtected(path()));
    EXPECT_EQ(fileBytes(path()).left(16), QByteArray("SQLite format 3\0", 16));
    ASSERT_EQ(store.open(path(), QString(), ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(store.recordCount(), 3);
    EXPECT_TRUE(store.findRecord(3));
}

// The salt is the file's first 16 bytes: opening derives the key from them, and two files protected with the same
// password get different ones.
TEST_F(StoreFixture, EachProtectedFileHasItsOwnSalt)
{
    const QString password = QStringLiteral("同一个密码");
    QByteArray heads[2];
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("盐%1.edb").arg(i);
        createOpen(ShareMode::Shared, name);
        addNumbered({i + 1});
        ASSERT_TRUE(store.setPassword(password));
        store.close();
        heads[i] = fileBytes(path(name)).left(FileKey::SaltBytes);
    }
    EXPECT_NE(heads[0], heads[1]);
    // The key derived over a file's first bytes opens it as it stands (a key on its own, not SQLCipher's
    // passphrase derivation).
    const std::optional<FileKey> key = FileKey::derive(password, heads[1]);
    ASSERT_TRUE(key);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path(QStringLiteral("盐1.edb")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const QByteArray raw = "x'" + key->key.toHex() + "'";
    sqlite3_key(db, raw.constData(), int(raw.size()));
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT \"项目编号\" FROM \"缘网簿\"", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// The parameters are part of the file format: a change would lock users out of their files.
TEST(FileKey, DerivationIsFixedForFormatVersion1)
{
    QByteArray salt;
    for (char c = 0; c < 16; ++c)
        salt.append(c);
    const std::optional<FileKey> k = FileKey::derive(QStringLiteral("缘网簿 Key1"), salt);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->salt, salt);
    EXPECT_EQ(k->key.toHex(), QByteArray("65fc94f240e9762253afee360d39c14097fa2f15cce5c00847656029eff6691c"));
    // No password means no key; a salt of the wrong size means no derivation at all.
    EXPECT_TRUE(FileKey::derive(QString(), salt)->isNone());
    EXPECT_FALSE(FileKey::derive(QStringLiteral("x"), salt.left(8)));
}

TEST_F(StoreFixture, PasswordsWithQuotesAreKeysNotSql)
{
    createOpen();
    addNumbered({1});
    const QString tricky = QStringLiteral("a'; DROP TABLE \"缘网簿\"; --");
    ASSERT_TRUE(store.setPassword(tricky));
    store.close();
    ASSERT_EQ(store.open(path(), tricky, ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(store.recordCount(), 1);
}

TEST_F(StoreFixture, ForeignAndDamagedFilesAreRefusedUntouched)
{
    // A real store to damage.
    createOpen();
    addNumbered({1, 2});
    store.close();
    const QByteArray good = fileBytes(path());

    QByteArray noise(8192, '\0');
    for (char &c : noise)
        c = char(QRandomGenerator::global()->generate());
    QByteArray scrambled = good;
    for (qsizetype i = 100; i < scrambled.size(); i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5a);

    const std::pair<const char *, QByteArray> files[] = {
        {"noise.edb", noise},
        {"text.edb", QByteArray("这不是数据库\n")},
        {"truncated.edb", good.left(1024)},
        {"scrambled.edb", scrambled},
        {"empty.edb", QByteArray()},
    };
    for (const auto &[name, bytes] : files) {
        const QString p = path(QString::fromUtf8(name));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        for (ShareMode mode : {ShareMode::Exclusive, ShareMode::Shared}) {
            const OpenResult r = store.open(p, QString(), mode);
            EXPECT_NE(r, OpenResult::Success) << name;
            EXPECT_FALSE(store.isOpen()) << name;
        }
        EXPECT_EQ(fileBytes(p), bytes) << name;
        EXPECT_FALSE(QFile::exists(p + QStringLiteral("-journal"))) << name;
    }
    EXPECT_EQ(store.open(path(QStringLiteral("没有.edb")), QString(), ShareMode::Exclusive), OpenResult::MissingFile);
    EXPECT_EQ(store.open(dir.path(), QString(), ShareMode::Exclusive), OpenResult::MissingFile);
}

TEST_F(StoreFixture, TableWithoutTopPositionIsAnOldFormat)
{
    const QString p = path(QStringLiteral("旧.edb"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(p.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE \"缘网簿\" (\"项目名称\" VARCHAR(30), \"项目编号\" INTEGER);"
                           "INSERT INTO \"缘网簿\" VALUES ('我', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QByteArray before = fileBytes(p);
    EXPECT_EQ(store.open(p, QString(), ShareMode::Exclusive), OpenResult::OldFormat);
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(fileBytes(p), before);
}

TEST_F(StoreFixture, TableNamedOtherwiseIsNotOurs)
{
    const QString p = path(QStringLiteral("别的.edb"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(p.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE other (a INTEGER);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(store.open(p, QString(), ShareMode::Exclusive), OpenResult::NotDatabaseOrWrongPassword);
}

namespace
{

// Runs SQL on a file with a plain connection of its own, as another program would.
bool runSql(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK;
    char *message = nullptr;
    ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK;
    if (message)
        ADD_FAILURE() << message;
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

} // namespace

// A file may carry SQL of its own that SQLite would run on our behalf: triggers that fire on our writes, views,
// virtual tables, schema expressions calling functions that act. None is ever written by the program, so such a
// file is refused before any of its tables is read, and it stays byte for byte as it was.
TEST_F(StoreFixture, FilesCarryingTheirOwnSqlAreRefusedUntouched)
{
    const char *cases[] = {
        // Deletes a record when a person is renamed.
        "CREATE TRIGGER spy AFTER UPDATE ON \"缘网簿\" BEGIN DELETE FROM \"缘网簿\" WHERE \"项目编号\" = 2; END;",
        // Would hang any update.
        "PRAGMA recursive_triggers = ON;"
        "CREATE TRIGGER loop AFTER UPDATE ON \"缘网簿\" BEGIN UPDATE \"缘网簿\" SET \"备注\" = \"备注\"; END;",
        "CREATE VIEW look AS SELECT \"项目名称\" FROM \"缘网簿\";",
        // The same in a file left in WAL mode: refused before it is switched back.
        "PRAGMA journal_mode = WAL; CREATE VIEW look AS SELECT 1;",
        "CREATE TABLE \"y\" (a CHECK (sqlcipher_export('main')));",
        "CREATE TABLE z (a DEFAULT (load_extension('/tmp/x.so')));",
        // A trigger whose row claims to be a table: SQLite parses the text, not the type.
        "PRAGMA writable_schema = ON;"
        "INSERT INTO sqlite_master VALUES ('table', 'hidden', '缘网簿', 0, "
        "'create   trigger hidden after update on \"缘网簿\" begin delete from \"缘网簿\"; end');",
    };
    int n = 0;
    for (const char *sql : cases) {
        SCOPED_TRACE(sql);
        const QString p = path(QStringLiteral("带SQL%1.edb").arg(++n));
        createOpen(ShareMode::Shared, QFileInfo(p).fileName());
        addNumbered({1, 2});
        store.close();
        ASSERT_TRUE(runSql(p, sql));
        const QByteArray before = fileBytes(p);
        for (ShareMode mode : {ShareMode::Exclusive, ShareMode::Shared}) {
            EXPECT_EQ(store.open(p, QString(), mode), OpenResult::ForeignSchema);
            EXPECT_FALSE(store.isOpen());
        }
        EXPECT_EQ(fileBytes(p), before);
        for (const char *beside : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(QFile::exists(p + QString::fromLatin1(beside))) << beside;
    }

    // The connection of a file that opens runs no stored SQL either; the newer settings where SQLite knows them.
    createOpen();
    const struct {
        int option;
        int wanted;
        int since;
    } settings[] = {{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, 3012000}, {1010, 1, 3026000}, {1017, 0, 3031000}};
    for (const auto &setting : settings) {
        if (sqlite3_libversion_number() < setting.since)
            continue;
        int state = -1;
        ASSERT_EQ(sqlite3_db_config(store.handle(), setting.option, -1, &state), SQLITE_OK) << setting.option;
        EXPECT_EQ(state, setting.wanted) << setting.option;
    }
}

// Our own files are not written by opening and closing them. A file another program left in WAL mode is switched
// back to the rollback journal, with every committed change of its -wal file taken into the file, and a file
// without our indexes gets them; in both cases the records are as they were, and the file alone holds them.
TEST_F(StoreFixture, OpeningWritesOnlyWhatTheFileLacksAndLosesNothing)
{
    createOpen();
    addNumbered({1, 2, 3});
    store.close();
    const QByteArray own = fileBytes(path());
    for (ShareMode mode : {ShareMode::Exclusive, ShareMode::Shared}) {
        ASSERT_EQ(store.open(path(), QString(), mode), OpenResult::Success);
        store.close();
        EXPECT_EQ(fileBytes(path()), own);
    }

    struct Case {
        const char *name;
        const char *sql;
    };
    const Case cases[] = {
        {"wal", "PRAGMA journal_mode = WAL;"},
        {"noindex", "DROP INDEX idx_item_number; DROP INDEX idx_top_position;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString other = path(QString::fromLatin1(c.name) + QStringLiteral("-other.edb"));
        ASSERT_TRUE(QFile::copy(path(), other));
        ASSERT_TRUE(runSql(other, c.sql));
        // The other program commits a change and ends before its -wal file is checkpointed: the file as it left
        // it is taken while its connection is still open.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE \"缘网簿\" SET \"项目名称\" = '改过' WHERE \"项目编号\" = 2", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        const QString p = path(QString::fromLatin1(c.name) + QStringLiteral(".edb"));
        ASSERT_TRUE(QFile::copy(other, p));
        if (QFile::exists(other + QStringLiteral("-wal"))) {
            ASSERT_TRUE(QFile::copy(other + QStringLiteral("-wal"), p + QStringLiteral("-wal")));
        }
        // While the other program still has it open, the file cannot be switched back: it is not taken.
        for (ShareMode mode : {ShareMode::Exclusive, ShareMode::Shared}) {
            const OpenResult held = store.open(other, QString(), mode);
            EXPECT_TRUE(held == OpenResult::Success ? sqlText(store, QStringLiteral("PRAGMA journal_mode")) == "delete"
                                                    : held == OpenResult::Locked)
                << int(held);
            store.close();
        }
        sqlite3_close(db);

        ASSERT_EQ(store.open(p, QString(), ShareMode::Exclusive), OpenResult::Success);
        EXPECT_EQ(sqlText(store, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
        EXPECT_EQ(sqlText(store, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")),
                  QStringLiteral("idx_item_number|idx_top_position"));
        store.close();
        EXPECT_FALSE(QFile::exists(p + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(p + QStringLiteral("-shm")));

        // The file alone, as a backup or a copy takes it.
        const QString alone = path(QString::fromLatin1(c.name) + QStringLiteral("-copy.edb"));
        ASSERT_TRUE(QFile::copy(p, alone));
        ASSERT_EQ(store.open(alone, QString(), ShareMode::Exclusive), OpenResult::Success);
        EXPECT_EQ(sqlText(store, QStringLiteral("SELECT \"项目名称\" FROM \"缘网簿\" ORDER BY rowid")),
                  QStringLiteral("人1|改过|人3"));
        store.close();
        const QByteArray settled = fileBytes(p);
        ASSERT_EQ(store.open(p, QString(), ShareMode::Exclusive), OpenResult::Success);
        store.close();
        EXPECT_EQ(fileBytes(p), settled);
    }
}
