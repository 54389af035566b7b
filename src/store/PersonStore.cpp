/*
 * The person store: one table "缘网簿" in one SQLCipher file.
 *
 * 1. Record order is rowid order. The store keeps the rowids of all records in a sorted vector; the current record
 *    is an index into it, and the index equal to the vector's size means "past the last record".
 * 2. New records are appended with a rowid larger than every other, so appending keeps the vector sorted.
 * 3. "项目编号" and "顶层位置号" are indexed. A search for a number looks at rowids from the current record on with
 *    one index seek, then from the first record, so the result is the first match in record order either way.
 * 4. A file opened exclusively runs in SQLite's exclusive locking mode and takes the write lock at once, so no
 *    other process can read or write it until it is closed. A freshly created file is opened with normal locking.
 * 5. Nothing is written to a file before it has been recognised as a store of ours, so a foreign or damaged file
 *    that is refused stays byte for byte as it was.
 * 6. A password change never touches the old file: the whole database is exported to a new file beside it under the
 *    new key, the new file is synced, the old connection is closed, and the new file is renamed over the old one.
 *    A process killed at any moment therefore leaves either the old file or the new one, each whole.
 * 7. Values are never NULL: empty text, 0, false and an empty byte block stand for "nothing". A NULL met in a file
 *    reads as the field's empty value.
 * 8. Records marked deleted stay in the file, readable and findable, until purged.
 * 9. Notes live in a table of their own, "yw_notes", made when the first note is written.
 * 10. A protected file is keyed, format version 1, with Argon2id (version 0x13) of the password's UTF-8 bytes over
 *     the file's salt: 7 passes over 64 MiB in 2 lanes, 32 bytes of output, about 0.4 s on the machine it was tuned
 *     on. The salt is the 16 bytes SQLCipher keeps at the start of the file. SQLCipher gets the result as a raw key
 *     together with the salt (x'<key><salt>' in hex), so its own PBKDF2 derivation never runs. Every password
 *     change writes the file under a fresh random salt. Files keyed by SQLCipher's PBKDF2 alone were never handed
 *     out, so there is no second path for them; a later format would try its own parameters first, then these.
 * 11. The store keeps the key of the open file, never the password: reopening after a change needs no
 *     derivation, and a password is checked by deriving it over the salt and comparing keys.
 * 12. An item number is never reused within a file. The tree gives a new record one more than the largest number
 *     ever allocated in the file, kept in the note "highest_number" and raised in the same transaction as each
 *     record it numbers; so a number held anywhere after its record was removed (a search result, a reminder, a
 *     mail recipient) can never reach another person.
 * 13. Every insert, update and delete of a person row made on the connection, through whichever statement, is
 *     logged by row id (SQLite's update hook on the table of the main database). The log starts afresh, under a
 *     new process-wide epoch, on every open and close, on every rollback (the rows it undid are not logged) and
 *     when it grows past 65,536 entries; a mark also carries the file's data_version, so changes committed by
 *     another connection to a shared file invalidate it too. Whoever keeps columns in memory therefore either
 *     re-reads exactly the rows logged since its mark or, when the log cannot tell, everything.
 * 14. Durability is chosen, not inherited: every opened file runs with a rollback journal (journal_mode DELETE)
 *     and synchronous FULL. Each commit syncs the journal before the file and the file before the journal is
 *     ended (deleted; while the file is held exclusively, invariant 4, SQLite zeroes its header instead, which is
 *     as final), so a committed change survives a crash or a power cut, and a process killed at any moment leaves
 *     either the last commit or a hot journal that the next opening rolls back. A journal left with a zeroed
 *     header by a killed process is cold and never stands in the way of an opening. WAL is not used: it keeps
 *     committed changes in a second file beside the store until a checkpoint, so a user who copies or mails the
 *     one file could take away an older state, and the password change's rename over the file (invariant 6)
 *     would have to carry the -wal and -shm files too. The kill tests of every kind of write (tests/crash) hold
 *     the store to this. A file left in WAL mode by another program is therefore switched back at its opening, once
 *     it has proved to be ours: SQLite first checkpoints every committed transaction of its -wal file into the file
 *     and then marks the file for the rollback journal (two header bytes), so nothing of the user's is changed or
 *     lost, and from then on the file alone is the whole database again (invariant 15, which backups rely on as
 *     soon as the file is open). While another program still has it open in WAL mode the switch cannot happen,
 *     and the opening reports the file as locked. Our own files are already in this mode and are not written by
 *     the setting.
 * 15. Because of 14, once a transaction has committed the file alone holds the whole database. A copy of its bytes
 *     taken inside a read transaction of the store's own connection, with no write transaction of ours open, is
 *     therefore a whole database: no other connection can change the file while the read lock is held, and a
 *     journal left by a crash has been rolled back before the read began.
 * 16. SQL kept in a file never runs by itself. Every connection is opened with triggers switched off (and, where the
 *     linked SQLite knows them, with its defensive mode and an untrusted schema), and a file is refused before any
 *     of its tables is touched unless every statement of its schema is a plain table or an index that names no
 *     function able to act beyond computing a value. The program writes nothing else into its files, so a trigger,
 *     a view or a virtual table can only come from someone else's hand.
 * 17. An opening builds the indexes of invariant 3 when the file lacks them, after the switch of invariant 14, in
 *     one transaction under the rollback journal: a crash leaves the file with or without them, never in between,
 *     and the records are not touched. Besides SQLite's own rollback of a hot journal (invariant 14), this and
 *     the switch out of WAL mode are the only writes of an opening; a file of ours that has its indexes is not
 *     written by opening and closing it.
 */
#include "store/PersonStore.h"

#include "common/TextRules.h"
#include "platform/FileSync.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <argon2.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace yw
{

namespace
{

struct Column {
    QString name;
    FieldType type;
    int length;
};

QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString declaredType(const FieldSpec &f)
{
    switch (f.type) {
    case FieldType::Integer:
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case FieldType::Logical:
        return QStringLiteral("BOOLEAN NOT NULL DEFAULT 0");
    case FieldType::Text:
        return QStringLiteral("VARCHAR(%1) NOT NULL DEFAULT ''").arg(f.length);
    case FieldType::Bytes:
        return QStringLiteral("BLOB NOT NULL DEFAULT x''");
    case FieldType::Memo:
        break;
    }
    // Plain TEXT keeps text affinity, so a note reading "123" stays text.
    return QStringLiteral("TEXT NOT NULL DEFAULT ''");
}

Column columnFromDeclaration(const QString &name, const QString &declared)
{
    const QString d = declared.trimmed().toUpper();
    if (d.startsWith(QLatin1String("BOOLEAN")) || d.startsWith(QLatin1String("LOGICAL")))
        return {name, FieldType::Logical, 0};
    if (d.contains(QLatin1String("INT")))
        return {name, FieldType::Integer, 0};
    if (d.contains(QLatin1String("BLOB")) || d.isEmpty())
        return {name, FieldType::Bytes, 0};
    const int open = d.indexOf(QLatin1Char('('));
    if (open > 0 && (d.contains(QLatin1String("CHAR")) || d.startsWith(QLatin1String("TEXT")))) {
        const int length = d.mid(open + 1, d.indexOf(QLatin1Char(')')) - open - 1).trimmed().toInt();
        if (length > 0)
            return {name, FieldType::Text, length};
    }
    return {name, FieldType::Memo, 0};
}

const char EmptyBlob[1] = {0};

class StatementRow final : public ScanRow
{
public:
    StatementRow(sqlite3_stmt *stmt, const std::vector<FieldType> &types, int firstColumn)
        : m_stmt(stmt), m_types(types), m_first(firstColumn)
    {
    }
    qint64 rowId() const override { return sqlite3_column_int64(m_stmt, 0); }
    int integer(int column) const override { return sqlite3_column_int(m_stmt, column + m_first); }
    bool logical(int column) const override { return sqlite3_column_int(m_stmt, column + m_first) != 0; }
    QString text(int column) const override
    {
        const int c = column + m_first;
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, c)) : QStringLiteral("");
    }
    QByteArray bytes(int column) const override
    {
        const int c = column + m_first;
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, c));
        return p ? QByteArray(p, sqlite3_column_bytes(m_stmt, c)) : QByteArray("");
    }
    QVariant value(int column) const override
    {
        switch (m_types[column]) {
        case FieldType::Integer:
            return integer(column);
        case FieldType::Logical:
            return logical(column);
        case FieldType::Bytes:
            return bytes(column);
        case FieldType::Text:
        case FieldType::Memo:
            break;
        }
        return text(column);
    }

private:
    sqlite3_stmt *m_stmt;
    const std::vector<FieldType> &m_types;
    int m_first;
};

// Binds a value in the column's type; text is cut to the column's byte length.
bool bindValue(sqlite3_stmt *stmt, int index, const Column &column, const QVariant &value)
{
    switch (column.type) {
    case FieldType::Integer:
        return sqlite3_bind_int64(stmt, index, value.toInt()) == SQLITE_OK;
    case FieldType::Logical:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0) == SQLITE_OK;
    case FieldType::Bytes: {
        const QByteArray b = value.toByteArray();
        // A null pointer would store NULL; an empty block is stored as a zero-length blob.
        return sqlite3_bind_blob(stmt, index, b.isEmpty() ? EmptyBlob : b.constData(), int(b.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    QString s = value.toString();
    // A text field holds at most its length in GB18030 bytes: a longer text is cut at a character boundary
    // rather than refused, so a write never fails for its length.
    if (column.type == FieldType::Text)
        s = text::cutToByteLength(s, column.length);
    const QByteArray utf8 = s.toUtf8();
    return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Whether SQLCipher will take the key as a raw key: with any other length it would read the text as a passphrase.
bool wellFormed(const FileKey &key)
{
    return key.isNone() || (key.key.size() == FileKey::KeyBytes && key.salt.size() == FileKey::SaltBytes);
}

// The text SQLCipher takes as a raw key with its salt; empty for no key, which leaves the file plain.
QByteArray keyText(const FileKey &key)
{
    if (key.isNone())
        return {};
    return "x'" + key.key.toHex() + key.salt.toHex() + "'";
}

// The first bytes of a file: the salt of a protected one.
QByteArray fileHead(const QString &filePath)
{
    QFile f(filePath);
    return f.open(QIODevice::ReadOnly) ? f.read(FileKey::SaltBytes) : QByteArray();
}

const QByteArray PlainHeader("SQLite format 3\0", 16);

// Compares in a time that does not depend on where the first difference lies.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The upper-cased word (ASCII letters, digits, "_") that starts after white space and comments from `at`, moving
// `at` past it; empty when something else comes first.
QString nextWord(const QString &sql, qsizetype &at)
{
    for (;;) {
        while (at < sql.size() && sql.at(at).isSpace())
            ++at;
        if (sql.mid(at, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), at);
            at = end < 0 ? sql.size() : end + 1;
        } else if (sql.mid(at, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), at + 2);
            at = end < 0 ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    const qsizetype start = at;
    while (at < sql.size() && sql.at(at).unicode() < 0x80 &&
           (sql.at(at).isLetterOrNumber() || sql.at(at) == QLatin1Char('_')))
        ++at;
    return sql.mid(start, at - start).toUpper();
}

// Whether a statement of a file's schema is of the kinds the program writes: a table or an index. The statement's
// own text is judged, since that is what SQLite parses (the type column beside it may say anything in a crafted
// file). Triggers, views and virtual tables are refused, and so is every statement that names a function able to
// act beyond computing a value: SQLCipher's export, extension loading and the full-text tokenizer hook. A SQLite
// that knows `trusted_schema` refuses such calls by itself; the one linked here may be older.
bool isPlainSchemaStatement(const QString &sql)
{
    qsizetype at = 0;
    if (nextWord(sql, at) != QLatin1String("CREATE"))
        return false;
    QString kind = nextWord(sql, at);
    if (kind == QLatin1String("UNIQUE"))
        kind = nextWord(sql, at);
    if (kind != QLatin1String("TABLE") && kind != QLatin1String("INDEX"))
        return false;
    const QString lower = sql.toLower();
    for (const char *acting : {"sqlcipher_", "load_extension", "fts3_tokenizer"}) {
        if (lower.contains(QLatin1String(acting)))
            return false;
    }
    return true;
}

// Options of sqlite3_db_config that the linked header may predate; a library without them answers SQLITE_ERROR.
constexpr int DbConfigDefensive = 1010;     // SQLite 3.26
constexpr int DbConfigEnableView = 1015;    // SQLite 3.30
constexpr int DbConfigTrustedSchema = 1017; // SQLite 3.31

} // namespace

std::optional<FileKey> FileKey::derive(const QString &password, const QByteArray &salt)
{
    if (password.isEmpty())
        return FileKey{};
    if (salt.size() != SaltBytes)
        return std::nullopt;
    const QByteArray utf8 = password.toUtf8();
    FileKey k;
    k.salt = salt;
    k.key.resize(KeyBytes);
    if (argon2id_hash_raw(Passes, MemoryKiB, Lanes, utf8.constData(), size_t(utf8.size()), salt.constData(),
                          size_t(salt.size()), k.key.data(), size_t(k.key.size())) != ARGON2_OK)
        return std::nullopt;
    return k;
}

std::optional<FileKey> FileKey::withFreshSalt(const QString &password)
{
    quint32 words[SaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    return derive(password, QByteArray(reinterpret_cast<const char *>(words), SaltBytes));
}

struct PersonStore::Private {
    sqlite3 *db = nullptr;
    QString path;
    FileKey key;
    ShareMode mode = ShareMode::Shared;
    std::vector<Column> columns;
    QHash<QString, int> columnIndex;
    std::vector<qint64> rowIds;
    size_t pos = 0;
    std::unordered_set<qint64> marked;
    QHash<QString, sqlite3_stmt *> statements;
    // Per-column statements of the hot paths, so that no SQL text is built for them after the first use.
    enum StatementKind { FindKind, ReadKind, WriteKind, MaximumKind, KindCount };
    std::vector<sqlite3_stmt *> columnStatements;
    int transactionDepth = 0;
    QString error;
    // The change log (see changeMark): row ids of the person table changed since the epoch began. Epochs are
    // unique over all stores of the process, so a mark taken on another store or file never matches.
    static inline std::atomic<quint64> epochs{0};
    static constexpr size_t MaxChangeLog = 1 << 16;
    quint64 epoch = ++epochs;
    std::vector<qint64> changed;
    const QByteArray personTable = PersonRecord::TableName.toUtf8();

    ~Private() { closeDb(); }

    // Records the failure for lastError() and in the caller's error text; always false.
    bool failWith(QString *out, const QString &what)
    {
        error = what;
        if (out)
            *out = what;
        return false;
    }

    // Work on the whole file (a new key, a copy of the bytes) needs an open file and no transaction of ours.
    bool readyForWholeFileWork(QString *out)
    {
        if (!db)
            return failWith(out, QStringLiteral("no database open"));
        if (transactionDepth > 0)
            return failWith(out, QStringLiteral("a transaction is open"));
        return true;
    }

    void newEpoch()
    {
        epoch = ++epochs;
        changed.clear();
    }

    void noteChange(qint64 row)
    {
        if (changed.size() >= MaxChangeLog)
            newEpoch();
        else
            changed.push_back(row);
    }

    // Every insert, update and delete on the connection passes here, whichever statement made it, and a rollback
    // makes the log useless (the rows it undid are not listed).
    void watchChanges()
    {
        sqlite3_update_hook(
            db,
            [](void *self, int, const char *database, const char *table, sqlite3_int64 row) {
                auto *p = static_cast<Private *>(self);
                if (std::strcmp(database, "main") == 0 && p->personTable == table)
                    p->noteChange(row);
            },
            this);
        sqlite3_rollback_hook(
            db, [](void *self) { static_cast<Private *>(self)->newEpoch(); }, this);
        newEpoch();
    }

    qint64 dataVersion() const
    {
        sqlite3_stmt *s = nullptr;
        qint64 version = -1;
        if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            version = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return version;
    }

    void closeDb()
    {
        for (sqlite3_stmt *s : std::as_const(statements))
            sqlite3_finalize(s);
        statements.clear();
        columnStatements.clear();
        if (db)
            sqlite3_close(db);
        db = nullptr;
        newEpoch();
        columns.clear();
        columnIndex.clear();
        rowIds.clear();
        marked.clear();
        pos = 0;
        transactionDepth = 0;
    }

    // Before a file's schema is read: nothing stored in the file may run on its own (invariant 16).
    void harden()
    {
        for (int op : {SQLITE_DBCONFIG_ENABLE_TRIGGER, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER,
                       SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION})
            sqlite3_db_config(db, op, 0, nullptr);
        const int version = sqlite3_libversion_number();
        if (version >= 3026000)
            sqlite3_db_config(db, DbConfigDefensive, 1, nullptr);
        if (version >= 3030000)
            sqlite3_db_config(db, DbConfigEnableView, 0, nullptr);
        if (version >= 3031000)
            sqlite3_db_config(db, DbConfigTrustedSchema, 0, nullptr);
    }

    // Whether every statement of the schema is one the program could have written (invariant 16).
    bool schemaIsPlain()
    {
        sqlite3_stmt *s = statement(QStringLiteral("SELECT type, sql FROM sqlite_master"));
        if (!s)
            return false;
        bool plain = true;
        int rc = SQLITE_DONE;
        while (plain && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            const QByteArray type(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            const bool hasSql = sqlite3_column_type(s, 1) != SQLITE_NULL;
            const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
            plain = (type == "table" || type == "index") && (!hasSql || isPlainSchemaStatement(sql));
        }
        sqlite3_reset(s);
        // A schema that could not be read to its end is not known to be plain.
        return plain && rc == SQLITE_DONE;
    }

    // Invariant 14: the rollback journal, checked by what SQLite answers, since a file another connection keeps in
    // WAL mode stays there without an error.
    bool useRollbackJournal()
    {
        if (!exec("PRAGMA synchronous = FULL"))
            return false;
        sqlite3_stmt *s = statement(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (!s)
            return false;
        const bool switched = sqlite3_step(s) == SQLITE_ROW &&
                              qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "delete") == 0;
        sqlite3_reset(s);
        return switched;
    }

    bool fail(const QString &what)
    {
        error = what;
        if (db)
            error += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }

    bool exec(const char *sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            error = QString::fromUtf8(message ? message : "sqlite error");
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // Statements are prepared once and kept until the file is closed.
    sqlite3_stmt *statement(const QString &sql)
    {
        if (sqlite3_stmt *s = statements.value(sql)) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            return s;
        }
        sqlite3_stmt *s = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr) != SQLITE_OK) {
            fail(QStringLiteral("prepare"));
            sqlite3_finalize(s);
            return nullptr;
        }
        statements.insert(sql, s);
        return s;
    }

    template <typename MakeSql> sqlite3_stmt *columnStatement(StatementKind kind, int c, MakeSql makeSql)
    {
        const size_t slot = size_t(kind) * columns.size() + size_t(c);
        if (columnStatements.size() != size_t(KindCount) * columns.size())
            columnStatements.assign(size_t(KindCount) * columns.size(), nullptr);
        if (sqlite3_stmt *s = columnStatements[slot]) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            return s;
        }
        return columnStatements[slot] = statement(makeSql());
    }

    int column(const QString &name) const
    {
        auto it = columnIndex.constFind(name);
        if (it != columnIndex.cend())
            return *it;
        // SQLite matches ASCII letters of column names without regard to case; so do we.
        it = columnIndex.constFind(name.toLower());
        return it == columnIndex.cend() ? -1 : *it;
    }

    QString table() const { return quoted(PersonRecord::TableName); }

    qint64 currentRow() const { return pos < rowIds.size() ? rowIds[pos] : 0; }

    void positionOn(qint64 rowId)
    {
        auto it = std::lower_bound(rowIds.begin(), rowIds.end(), rowId);
        pos = (it != rowIds.end() && *it == rowId) ? size_t(it - rowIds.begin()) : rowIds.size();
    }

    bool loadRowIds()
    {
        rowIds.clear();
        sqlite3_stmt *s = statement(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(table()));
        if (!s)
            return false;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            rowIds.push_back(sqlite3_column_int64(s, 0));
        sqlite3_reset(s);
        return rc == SQLITE_DONE || fail(QStringLiteral("read records"));
    }

    bool loadColumns()
    {
        columns.clear();
        columnIndex.clear();
        sqlite3_stmt *s = statement(QStringLiteral("PRAGMA table_info(%1)").arg(table()));
        if (!s)
            return false;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
            const QString decl = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)));
            columnIndex.insert(name, int(columns.size()));
            if (name.toLower() != name)
                columnIndex.insert(name.toLower(), int(columns.size()));
            columns.push_back(columnFromDeclaration(name, decl));
        }
        sqlite3_reset(s);
        return rc == SQLITE_DONE || fail(QStringLiteral("read schema"));
    }

    QVariant columnValue(sqlite3_stmt *s, int c, FieldType type) const
    {
        if (sqlite3_column_type(s, c) == SQLITE_NULL)
            return PersonRecord::emptyValue(type);
        std::vector<FieldType> types{type};
        return StatementRow(s, types, c).value(0);
    }

    // The first record at or after the current one (or the first record) whose column equals the bound value.
    bool findFrom(qint64 fromRow, int c, const QVariant &value)
    {
        const Column &col = columns[size_t(c)];
        sqlite3_stmt *s = columnStatement(FindKind, c, [&] {
            return QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?1 AND rowid >= ?2 ORDER BY rowid LIMIT 1")
                .arg(table(), quoted(col.name));
        });
        if (!s)
            return false;
        if (col.type == FieldType::Integer) {
            // Numbers compare as reals with a tolerance of 1e-7; only the nearest integer can be that close.
            const double v = value.toDouble();
            const double nearest = std::round(v);
            if (std::fabs(v - nearest) > 1e-7 || std::fabs(nearest) > 9.0e15) {
                pos = rowIds.size();
                return false;
            }
            sqlite3_bind_int64(s, 1, qint64(nearest));
        } else if (col.type == FieldType::Bytes) {
            const QByteArray b = value.toByteArray();
            sqlite3_bind_blob(s, 1, b.isEmpty() ? EmptyBlob : b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else if (col.type == FieldType::Logical) {
            sqlite3_bind_int(s, 1, value.toBool() ? 1 : 0);
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            sqlite3_bind_text(s, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        sqlite3_bind_int64(s, 2, fromRow);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const qint64 row = sqlite3_column_int64(s, 0);
            sqlite3_reset(s);
            positionOn(row);
            return pos < rowIds.size();
        }
        sqlite3_reset(s);
        pos = rowIds.size();
        return false;
    }

    bool ensureIndexes()
    {
        const struct {
            const char *name;
            QString field;
        } wanted[] = {{"idx_item_number", F::项目编号}, {"idx_top_position", F::顶层位置号}};
        for (const auto &w : wanted) {
            sqlite3_stmt *s =
                statement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1"));
            if (!s)
                return false;
            sqlite3_bind_text(s, 1, w.name, -1, SQLITE_STATIC);
            const bool present = sqlite3_step(s) == SQLITE_ROW;
            sqlite3_reset(s);
            if (present || column(w.field) < 0)
                continue;
            const QByteArray sql = QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                                       .arg(QString::fromLatin1(w.name), table(), quoted(w.field))
                                       .toUtf8();
            if (!exec(sql.constData()))
                return false;
        }
        return true;
    }

    bool applyKey(const FileKey &k)
    {
        if (k.isNone())
            return true;
        if (!wellFormed(k))
            return false;
        const QByteArray text = keyText(k);
        return sqlite3_key(db, text.constData(), int(text.size())) == SQLITE_OK;
    }
};

PersonStore::PersonStore() : d(std::make_unique<Private>()) {}

PersonStore::~PersonStore() = default;

bool PersonStore::create(const QString &filePath, QString *error)
{
    close();
    QFile::remove(filePath);
    QFile::remove(filePath + QStringLiteral("-journal"));
    sqlite3 *db = nullptr;
    const QByteArray path = filePath.toUtf8();
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString sql = QStringLiteral("CREATE TABLE %1 (").arg(quoted(PersonRecord::TableName));
    const auto fields = PersonRecord::schema();
    for (size_t i = 0; i < fields.size(); ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + quoted(fields[i].name) + QLatin1Char(' ') +
               declaredType(fields[i]);
    sql += QStringLiteral("); CREATE INDEX idx_item_number ON %1(%2); CREATE INDEX idx_top_position ON %1(%3);")
               .arg(quoted(PersonRecord::TableName), quoted(F::项目编号), quoted(F::顶层位置号));
    char *message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString what = rc == SQLITE_OK ? QString() : QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        QFile::remove(filePath);
        d->error = what;
        if (error)
            *error = what;
        return false;
    }
    return true;
}

OpenResult PersonStore::open(const QString &filePath, const QString &password, ShareMode mode)
{
    close();
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile())
        return OpenResult::MissingFile;
    if (password.isEmpty())
        return openWithKey(filePath, FileKey{}, mode);
    // A plain file or one too short for a salt cannot open under any key: no need to derive one.
    const QByteArray salt = fileHead(filePath);
    if (salt.size() != FileKey::SaltBytes || salt == PlainHeader)
        return OpenResult::NotDatabaseOrWrongPassword;
    const std::optional<FileKey> key = FileKey::derive(password, salt);
    if (!key) {
        d->error = QStringLiteral("key derivation failed");
        return OpenResult::NotDatabaseOrWrongPassword;
    }
    return openWithKey(filePath, *key, mode);
}

OpenResult PersonStore::openWithKey(const QString &filePath, const FileKey &key, ShareMode mode)
{
    close();
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile())
        return OpenResult::MissingFile;

    const QByteArray path = filePath.toUtf8();
    if (sqlite3_open_v2(path.constData(), &d->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        d->fail(QStringLiteral("open"));
        d->closeDb();
        return OpenResult::NotDatabaseOrWrongPassword;
    }
    d->watchChanges();
    d->harden();
    // Nothing below writes until the file has proved to be one of ours.
    if (!d->applyKey(key) || (mode == ShareMode::Exclusive && !d->exec("PRAGMA locking_mode = EXCLUSIVE"))) {
        d->closeDb();
        return OpenResult::NotDatabaseOrWrongPassword;
    }
    sqlite3_stmt *s = d->statement(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                                  "AND name = ?1"));
    int rc = SQLITE_ERROR;
    bool hasTable = false;
    if (s) {
        const QByteArray table = PersonRecord::TableName.toUtf8();
        sqlite3_bind_text(s, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
        hasTable = rc == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
        sqlite3_reset(s);
    } else {
        rc = sqlite3_errcode(d->db);
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        d->closeDb();
        return OpenResult::Locked;
    }
    if (rc == SQLITE_ROW && hasTable && !d->schemaIsPlain()) {
        d->closeDb();
        return OpenResult::ForeignSchema;
    }
    if (rc != SQLITE_ROW || !hasTable || !d->loadColumns()) {
        d->closeDb();
        return OpenResult::NotDatabaseOrWrongPassword;
    }
    if (d->column(F::顶层位置号) < 0) {
        d->closeDb();
        return OpenResult::OldFormat;
    }
    if (mode == ShareMode::Exclusive) {
        // Take the write lock now; in exclusive locking mode it is kept until the file is closed.
        if (!d->exec("BEGIN EXCLUSIVE")) {
            const bool busy = sqlite3_errcode(d->db) == SQLITE_BUSY;
            d->closeDb();
            return busy ? OpenResult::Locked : OpenResult::NotDatabaseOrWrongPassword;
        }
        d->exec("COMMIT");
    }
    // Invariants 14 and 17, only now that the file has proved to be ours: the journal first, so that building
    // missing indexes already runs under it.
    if (!d->useRollbackJournal()) {
        d->closeDb();
        return OpenResult::Locked;
    }
    if (!d->loadRowIds() || !d->ensureIndexes()) {
        d->closeDb();
        return OpenResult::NotDatabaseOrWrongPassword;
    }
    d->path = filePath;
    d->key = key;
    d->mode = mode;
    d->pos = 0;
    // A password change cut short leaves its unfinished copy beside the file; the file itself is whole.
    if (mode == ShareMode::Exclusive) {
        QFile::remove(filePath + QStringLiteral(".rekey"));
        QFile::remove(filePath + QStringLiteral(".rekey-journal"));
    }
    return OpenResult::Success;
}

bool PersonStore::isProtected(const QString &filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    // An unprotected store is a plain SQLite file; an encrypted one starts with its salt.
    return !head.isEmpty() && head != PlainHeader;
}

bool PersonStore::setPassword(const QString &password, QString *error)
{
    if (!d->db) {
        d->error = QStringLiteral("no database open");
        if (error)
            *error = d->error;
        return false;
    }
    const std::optional<FileKey> key = FileKey::withFreshSalt(password);
    if (!key) {
        d->error = QStringLiteral("key derivation failed");
        if (error)
            *error = d->error;
        return false;
    }
    return setKey(*key, error);
}

bool PersonStore::matchesPassword(const QString &password) const
{
    if (!d->db)
        return false;
    if (d->key.isNone() || password.isEmpty())
        return d->key.isNone() && password.isEmpty();
    const std::optional<FileKey> typed = FileKey::derive(password, d->key.salt);
    return typed && sameBytes(typed->key, d->key.key);
}

bool PersonStore::setKey(const FileKey &key, QString *error)
{
    auto failed = [&](const QString &what) { return d->failWith(error, what); };
    if (!d->readyForWholeFileWork(error))
        return false;
    if (!wellFormed(key))
        return failed(QStringLiteral("malformed key"));

    const QString path = d->path;
    const FileKey oldKey = d->key;
    const ShareMode mode = d->mode;
    const QString fresh = path + QStringLiteral(".rekey");
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));

    // Remember the deletion marks by position: the export renumbers rowids but keeps the order.
    std::vector<size_t> markedPositions;
    for (size_t i = 0; i < d->rowIds.size(); ++i)
        if (d->marked.count(d->rowIds[i]))
            markedPositions.push_back(i);
    const size_t pos = d->pos;

    // The connection may not create files, so the new file starts as an empty one made here, no more readable
    // than the file it replaces (SQLite gives its journal the same mode).
    if (!platform::createFileNoWiderThan(fresh, path))
        return failed(QStringLiteral("cannot write ") + fresh);
    sqlite3_stmt *attach = d->statement(QStringLiteral("ATTACH DATABASE ?1 AS rekeyed KEY ?2"));
    if (!attach)
        return failed(d->error);
    const QByteArray freshUtf8 = fresh.toUtf8();
    // An empty key makes the new file a plain one.
    const QByteArray text = keyText(key);
    sqlite3_bind_text(attach, 1, freshUtf8.constData(), int(freshUtf8.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(attach, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(attach);
    sqlite3_reset(attach);
    if (rc != SQLITE_DONE) {
        QFile::remove(fresh);
        return failed(QStringLiteral("attach: ") + QString::fromUtf8(sqlite3_errmsg(d->db)));
    }
    const bool exported = d->exec("SELECT sqlcipher_export('rekeyed')");
    const QString exportError = d->error;
    d->exec("DETACH DATABASE rekeyed");
    if (!exported) {
        QFile::remove(fresh);
        return failed(QStringLiteral("export: ") + exportError);
    }
    if (!platform::syncFile(fresh)) {
        QFile::remove(fresh);
        return failed(QStringLiteral("sync failed"));
    }

    d->closeDb();
    if (!platform::replaceFile(fresh, path)) {
        // The old file is untouched; keep working with it.
        QFile::remove(fresh);
        openWithKey(path, oldKey, mode);
        return failed(QStringLiteral("rename failed"));
    }
    if (openWithKey(path, key, mode) != OpenResult::Success)
        return failed(QStringLiteral("reopen failed"));
    for (size_t i : markedPositions)
        if (i < d->rowIds.size())
            d->marked.insert(d->rowIds[i]);
    d->pos = std::min(pos, d->rowIds.size());
    return true;
}

void PersonStore::close()
{
    d->closeDb();
    d->path.clear();
    d->key = FileKey{};
}

bool PersonStore::isOpen() const
{
    return d->db != nullptr;
}

QString PersonStore::filePath() const
{
    return d->path;
}

bool PersonStore::hasField(const QString &fieldName) const
{
    return d->column(fieldName) >= 0;
}

QString PersonStore::fieldName(const QString &name) const
{
    const int c = d->column(name);
    return c < 0 ? QString() : d->columns[size_t(c)].name;
}

QString PersonStore::fieldName(int position) const
{
    return position >= 1 && position <= int(d->columns.size()) ? d->columns[size_t(position - 1)].name : QString();
}

int PersonStore::recordCount() const
{
    return int(d->rowIds.size());
}

bool PersonStore::goTo(int recordNumber)
{
    if (recordNumber < 1 || recordNumber > int(d->rowIds.size()))
        return false;
    d->pos = size_t(recordNumber - 1);
    return true;
}

void PersonStore::goFirst()
{
    d->pos = 0;
}

void PersonStore::skip(int count)
{
    const qint64 p = qint64(d->pos) + count;
    d->pos = size_t(std::clamp<qint64>(p, 0, qint64(d->rowIds.size())));
}

bool PersonStore::isPastLast() const
{
    return d->pos >= d->rowIds.size();
}

int PersonStore::currentRecordNumber() const
{
    return int(d->pos) + 1;
}

qint64 PersonStore::currentRowId() const
{
    return d->currentRow();
}

bool PersonStore::find(const QString &fieldName, const QVariant &value)
{
    const int c = d->column(fieldName);
    if (!d->db || c < 0 || d->pos >= d->rowIds.size()) {
        d->pos = d->rowIds.size();
        return false;
    }
    return d->findFrom(d->currentRow(), c, value);
}

bool PersonStore::findIf(const QStringList &columns, const std::function<bool(const ScanRow &)> &predicate)
{
    if (!d->db || d->pos >= d->rowIds.size()) {
        d->pos = d->rowIds.size();
        return false;
    }
    std::vector<FieldType> types;
    QString list;
    for (const QString &name : columns) {
        const int c = d->column(name);
        if (c < 0)
            return false;
        types.push_back(d->columns[size_t(c)].type);
        list += QStringLiteral(", ") + quoted(d->columns[size_t(c)].name);
    }
    sqlite3_stmt *s =
        d->statement(QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid >= ?1 ORDER BY rowid").arg(list, d->table()));
    if (!s)
        return false;
    sqlite3_bind_int64(s, 1, d->currentRow());
    const StatementRow row(s, types, 1);
    qint64 found = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (predicate(row)) {
            found = row.rowId();
            break;
        }
    }
    sqlite3_reset(s);
    if (!found) {
        d->pos = d->rowIds.size();
        return false;
    }
    d->positionOn(found);
    return true;
}

bool PersonStore::findRecord(double itemNumber)
{
    if (find(F::项目编号, itemNumber))
        return true;
    goFirst();
    return find(F::项目编号, itemNumber);
}

qint64 PersonStore::maximum(const QString &fieldName) const
{
    const int c = d->column(fieldName);
    if (!d->db || c < 0)
        return 0;
    sqlite3_stmt *s = d->columnStatement(Private::MaximumKind, c, [&] {
        return QStringLiteral("SELECT max(%1) FROM %2").arg(quoted(d->columns[size_t(c)].name), d->table());
    });
    if (!s)
        return 0;
    const qint64 value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return value;
}

qint64 PersonStore::maximum(const QString &fieldName, const QString &filterField, const QVariant &filterValue) const
{
    const int c = d->column(fieldName);
    const int f = d->column(filterField);
    if (!d->db || c < 0 || f < 0)
        return 0;
    sqlite3_stmt *s =
        d->statement(QStringLiteral("SELECT max(%1) FROM %2 WHERE %3 = ?1")
                         .arg(quoted(d->columns[size_t(c)].name), d->table(), quoted(d->columns[size_t(f)].name)));
    if (!s)
        return 0;
    bindValue(s, 1, d->columns[size_t(f)], filterValue);
    const qint64 value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return value;
}

bool PersonStore::addBlankRecord()
{
    if (!d->db)
        return false;
    sqlite3_stmt *s = d->statement(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d->table()));
    if (!s || sqlite3_step(s) != SQLITE_DONE) {
        if (s)
            sqlite3_reset(s);
        return d->fail(QStringLiteral("add record"));
    }
    sqlite3_reset(s);
    const qint64 row = sqlite3_last_insert_rowid(d->db);
    if (d->rowIds.empty() || row > d->rowIds.back())
        d->rowIds.push_back(row);
    else
        d->loadRowIds();
    d->positionOn(row);
    return true;
}

std::vector<std::pair<QString, QVariant>> PersonStore::recordValues(const PersonRecord &rec) const
{
    std::vector<std::pair<QString, QVariant>> values;
    const auto fields = PersonRecord::schema();
    for (size_t i = 0; i < fields.size(); ++i)
        if (d->column(fields[i].name) >= 0)
            values.emplace_back(fields[i].name, rec.value(int(i)));
    return values;
}

bool PersonStore::appendRecord(const PersonRecord &rec)
{
    if (!d->db)
        return false;
    StoreTransaction tx(*this);
    return addBlankRecord() && write(recordValues(rec)) && tx.commit();
}

bool PersonStore::restoreRecord(qint64 rowId, const PersonRecord &rec)
{
    if (!d->db)
        return false;
    StoreTransaction tx(*this);
    sqlite3_stmt *s = d->statement(QStringLiteral("INSERT INTO %1 (rowid) VALUES (?1)").arg(d->table()));
    if (!s)
        return d->fail(QStringLiteral("restore record"));
    sqlite3_bind_int64(s, 1, rowId);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return d->fail(QStringLiteral("restore record"));
    d->loadRowIds();
    d->positionOn(rowId);
    return write(recordValues(rec)) && tx.commit();
}

QVariant PersonStore::read(const QString &fieldName) const
{
    const int c = d->column(fieldName);
    if (c < 0)
        return {};
    const Column &col = d->columns[size_t(c)];
    if (!d->db || d->pos >= d->rowIds.size())
        return PersonRecord::emptyValue(col.type);
    sqlite3_stmt *s = d->columnStatement(Private::ReadKind, c, [&] {
        return QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(quoted(col.name), d->table());
    });
    if (!s)
        return PersonRecord::emptyValue(col.type);
    sqlite3_bind_int64(s, 1, d->currentRow());
    QVariant value =
        sqlite3_step(s) == SQLITE_ROW ? d->columnValue(s, 0, col.type) : PersonRecord::emptyValue(col.type);
    sqlite3_reset(s);
    return value;
}

QVariant PersonStore::read(int position) const
{
    const QString name = fieldName(position);
    return name.isEmpty() ? QVariant() : read(name);
}

bool PersonStore::write(const QString &fieldName, const QVariant &value)
{
    return write(std::vector<std::pair<QString, QVariant>>{{fieldName, value}});
}

bool PersonStore::write(int position, const QVariant &value)
{
    const QString name = fieldName(position);
    return !name.isEmpty() && write(name, value);
}

bool PersonStore::write(const std::vector<std::pair<QString, QVariant>> &values)
{
    if (!d->db || d->pos >= d->rowIds.size())
        return false;
    if (values.empty())
        return true;
    QString assignments;
    std::vector<int> cols;
    for (const auto &[name, value] : values) {
        const int c = d->column(name);
        if (c < 0)
            return d->fail(QStringLiteral("no field ") + name);
        cols.push_back(c);
        assignments += (assignments.isEmpty() ? QString() : QStringLiteral(", ")) + quoted(d->columns[size_t(c)].name) +
                       QStringLiteral(" = ?") + QString::number(cols.size());
    }
    auto makeSql = [&] {
        return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
            .arg(d->table(), assignments, QString::number(cols.size() + 1));
    };
    sqlite3_stmt *s =
        cols.size() == 1 ? d->columnStatement(Private::WriteKind, cols[0], makeSql) : d->statement(makeSql());
    if (!s)
        return false;
    for (size_t i = 0; i < cols.size(); ++i)
        bindValue(s, int(i + 1), d->columns[size_t(cols[i])], values[i].second);
    sqlite3_bind_int64(s, int(cols.size() + 1), d->currentRow());
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE || d->fail(QStringLiteral("write"));
}

std::optional<PersonRecord> PersonStore::readRecord() const
{
    if (!d->db || d->pos >= d->rowIds.size())
        return std::nullopt;
    sqlite3_stmt *s = d->statement(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?1").arg(d->table()));
    if (!s)
        return std::nullopt;
    sqlite3_bind_int64(s, 1, d->currentRow());
    if (sqlite3_step(s) != SQLITE_ROW) {
        sqlite3_reset(s);
        return std::nullopt;
    }
    PersonRecord rec;
    for (size_t c = 0; c < d->columns.size(); ++c) {
        const int index = PersonRecord::indexOf(d->columns[c].name);
        if (index >= 0)
            rec.setValue(index, d->columnValue(s, int(c), d->columns[c].type));
    }
    sqlite3_reset(s);
    return rec;
}

bool PersonStore::markDeleted()
{
    if (!d->db || d->pos >= d->rowIds.size())
        return false;
    d->marked.insert(d->currentRow());
    return true;
}

bool PersonStore::isMarkedDeleted() const
{
    return d->marked.count(d->currentRow()) > 0;
}

bool PersonStore::purgeDeleted()
{
    if (!d->db)
        return false;
    if (d->marked.empty())
        return true;
    sqlite3_stmt *s = d->statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(d->table()));
    if (!s)
        return false;
    StoreTransaction tx(*this);
    for (qint64 row : d->marked) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, row);
        if (sqlite3_step(s) != SQLITE_DONE) {
            sqlite3_reset(s);
            return d->fail(QStringLiteral("purge"));
        }
    }
    sqlite3_reset(s);
    if (!tx.commit())
        return false;
    std::erase_if(d->rowIds, [this](qint64 row) { return d->marked.count(row) > 0; });
    d->marked.clear();
    d->pos = 0;
    return true;
}

bool PersonStore::scan(const QStringList &columns, const std::function<bool(const ScanRow &)> &callback) const
{
    // Every rowid lies above the smallest integer, and a negative limit is no limit.
    return scanAfter(std::numeric_limits<qint64>::min(), -1, columns, callback);
}

bool PersonStore::scanAfter(qint64 afterRowId, int limit, const QStringList &columns,
                            const std::function<bool(const ScanRow &)> &callback) const
{
    if (!d->db)
        return false;
    std::vector<FieldType> types;
    QString list;
    for (const QString &name : columns) {
        const int c = d->column(name);
        if (c < 0)
            return d->fail(QStringLiteral("no field ") + name);
        types.push_back(d->columns[size_t(c)].type);
        list += QStringLiteral(", ") + quoted(d->columns[size_t(c)].name);
    }
    sqlite3_stmt *s = d->statement(
        QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid > ?1 ORDER BY rowid LIMIT ?2").arg(list, d->table()));
    if (!s)
        return false;
    sqlite3_bind_int64(s, 1, afterRowId);
    sqlite3_bind_int64(s, 2, limit);
    const StatementRow row(s, types, 1);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (!callback(row)) {
            rc = SQLITE_DONE;
            break;
        }
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE || d->fail(QStringLiteral("scan"));
}

bool PersonStore::beginTransaction()
{
    if (!d->db)
        return false;
    if (d->transactionDepth == 0 && !d->exec("BEGIN IMMEDIATE"))
        return false;
    ++d->transactionDepth;
    return true;
}

bool PersonStore::commit()
{
    if (!d->db || d->transactionDepth == 0)
        return false;
    if (d->transactionDepth > 1) {
        --d->transactionDepth;
        return true;
    }
    if (!d->exec("COMMIT")) {
        rollback();
        return false;
    }
    d->transactionDepth = 0;
    return true;
}

void PersonStore::rollback()
{
    if (!d->db || d->transactionDepth == 0)
        return;
    d->exec("ROLLBACK");
    d->transactionDepth = 0;
    // Records added inside the transaction are gone again.
    const qint64 row = d->currentRow();
    d->loadRowIds();
    d->positionOn(row);
}

PersonStore::ChangeMark PersonStore::changeMark() const
{
    if (!d->db)
        return {};
    return {d->epoch, d->changed.size(), d->dataVersion()};
}

bool PersonStore::changesSince(const ChangeMark &mark, std::vector<qint64> *rows) const
{
    if (!d->db || mark.epoch != d->epoch || mark.position > d->changed.size() || mark.dataVersion < 0 ||
        mark.dataVersion != d->dataVersion())
        return false;
    rows->assign(d->changed.begin() + qsizetype(mark.position), d->changed.end());
    return true;
}

QString PersonStore::readNote(const QString &key) const
{
    if (!d->db)
        return {};
    sqlite3_stmt *s = d->statement(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                                  "AND name = 'yw_notes'"));
    const bool present = s && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
    if (s)
        sqlite3_reset(s);
    if (!present)
        return {};
    s = d->statement(QStringLiteral("SELECT value FROM yw_notes WHERE key = ?1"));
    if (!s)
        return {};
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(s, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    QString value;
    if (sqlite3_step(s) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_reset(s);
    return value;
}

bool PersonStore::writeNote(const QString &key, const QString &value)
{
    if (!d->db || !d->exec("CREATE TABLE IF NOT EXISTS yw_notes (key TEXT PRIMARY KEY, value TEXT NOT NULL)"))
        return false;
    sqlite3_stmt *s = d->statement(value.isEmpty() ? QStringLiteral("DELETE FROM yw_notes WHERE key = ?1")
                                                   : QStringLiteral("INSERT OR REPLACE INTO yw_notes VALUES (?1, ?2)"));
    if (!s)
        return false;
    const QByteArray k = key.toUtf8();
    const QByteArray v = value.toUtf8();
    sqlite3_bind_text(s, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    if (!value.isEmpty())
        sqlite3_bind_text(s, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE || d->fail(QStringLiteral("write note"));
}

bool PersonStore::copyFileTo(const QString &target, QString *error) const
{
    auto failed = [&](const QString &what) { return d->failWith(error, what); };
    if (!d->readyForWholeFileWork(error))
        return false;
    // Invariant 15 holds only outside WAL, where committed pages may still sit in the -wal file.
    sqlite3_stmt *mode = d->statement(QStringLiteral("PRAGMA journal_mode"));
    QString journal;
    if (mode && sqlite3_step(mode) == SQLITE_ROW)
        journal = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0))).toLower();
    if (mode)
        sqlite3_reset(mode);
    if (journal.isEmpty() || journal == QLatin1String("wal"))
        return failed(QStringLiteral("unexpected journal mode ") + journal);
    // A deferred transaction takes its read lock with the first read.
    if (!d->exec("BEGIN"))
        return failed(d->error);
    sqlite3_stmt *s = d->statement(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const bool locked = s && sqlite3_step(s) == SQLITE_ROW;
    if (s)
        sqlite3_reset(s);
    bool copied = false;
    QString what;
    if (locked) {
        QFile from(d->path);
        QFile to(target);
        if (!from.open(QIODevice::ReadOnly)) {
            what = QStringLiteral("cannot read ") + d->path;
        } else if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            what = QStringLiteral("cannot write ") + target;
        } else {
            QByteArray block(1 << 20, Qt::Uninitialized);
            copied = true;
            for (;;) {
                const qint64 n = from.read(block.data(), block.size());
                if (n < 0 || (n > 0 && to.write(block.constData(), n) != n)) {
                    copied = false;
                    what = n < 0 ? QStringLiteral("cannot read ") + d->path : to.errorString();
                    break;
                }
                if (n == 0)
                    break;
            }
            if (copied && !to.flush()) {
                copied = false;
                what = to.errorString();
            }
        }
        const bool made = to.isOpen();
        to.close();
        if (!copied && made)
            QFile::remove(target);
    } else {
        what = QStringLiteral("read lock: ") + QString::fromUtf8(sqlite3_errmsg(d->db));
    }
    d->exec("COMMIT");
    return copied || failed(what);
}

QString PersonStore::lastError() const
{
    return d->error;
}

sqlite3 *PersonStore::handle() const
{
    return d->db;
}

} // namespace yw
