#pragma once

#include "store/PersonRecord.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace yw
{

enum class OpenResult {
    Success,
    MissingFile,
    NotDatabaseOrWrongPassword, // also a damaged file, or one without the table "缘网簿"
    OldFormat,                  // the table has no "顶层位置号": written by a version before 2.5
    Locked,                     // another process holds the file
    ForeignSchema, // the file holds triggers, views or other SQL the program never writes; it stays untouched
};

enum class ShareMode {
    Exclusive, // no other process can read or write the file while it is open
    Shared,    // ordinary locking; a freshly created file is opened this way
};

// The key of a protected file, format version 1: Argon2id over the password's UTF-8 bytes and the file's own salt,
// the 16 random bytes SQLCipher keeps at the start of the file. Deriving takes a good part of a second on purpose;
// the result tells nothing about the password. Changing a parameter makes every existing file unreadable.
struct FileKey {
    static constexpr quint32 Passes = 7;
    static constexpr quint32 MemoryKiB = 64 * 1024;
    static constexpr quint32 Lanes = 2;
    static constexpr int SaltBytes = 16;
    static constexpr int KeyBytes = 32;

    QByteArray salt;
    QByteArray key; // empty for a file without password

    bool isNone() const { return key.isEmpty(); }
    // The key of the password over the salt; an empty password gives no key. Nothing when the derivation fails
    // (for want of memory) or the salt has the wrong size.
    static std::optional<FileKey> derive(const QString &password, const QByteArray &salt);
    // The same over a fresh random salt, for a file about to be written.
    static std::optional<FileKey> withFreshSalt(const QString &password);
};

// Read access to one row of a scan; the columns are those the scan asked for, in that order.
class ScanRow
{
public:
    virtual ~ScanRow() = default;
    virtual qint64 rowId() const = 0;
    virtual int integer(int column) const = 0;
    virtual bool logical(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual QByteArray bytes(int column) const = 0;
    virtual QVariant value(int column) const = 0;
};

class PersonStore
{
public:
    PersonStore();
    ~PersonStore();
    PersonStore(const PersonStore &) = delete;
    PersonStore &operator=(const PersonStore &) = delete;

    // Writes a new, empty table to the file (replacing any file of that name) without opening it.
    bool create(const QString &filePath, QString *error = nullptr);
    // A non-empty password is turned into the file's key (FileKey) before the file is read.
    OpenResult open(const QString &filePath, const QString &password, ShareMode mode);
    // Whether the file needs a password, told from its first bytes without opening it.
    static bool isProtected(const QString &filePath);
    // Protects the open file with the password from now on, under a new salt; an empty text removes the
    // protection. The new file is written beside the old one, synced and renamed over it, so a crash leaves one of
    // them whole.
    bool setPassword(const QString &password, QString *error = nullptr);
    // The same with a key derived beforehand by FileKey::withFreshSalt, used for this one change only.
    bool setKey(const FileKey &key, QString *error = nullptr);
    // Whether the password is the open file's: derived over the file's salt and compared with its key. Without a
    // password on the file only the empty text matches. The password itself is never kept.
    bool matchesPassword(const QString &password) const;
    void close();

    bool isOpen() const;
    QString filePath() const;
    bool hasField(const QString &fieldName) const;
    // The field's name by name (empty when missing) or by 1-based position in schema order.
    QString fieldName(const QString &name) const;
    QString fieldName(int position) const;

    // Positioning. Records are in physical order; the current record is a position from 0 to recordCount(),
    // where recordCount() means "past the last record".
    int recordCount() const;
    bool goTo(int recordNumber); // 1-based
    void goFirst();
    void skip(int count = 1);
    bool isPastLast() const;
    int currentRecordNumber() const; // 1-based; recordCount() + 1 when past the last
    qint64 currentRowId() const;     // 0 when past the last

    // Searches forward from the current record (included) for the first record whose field equals the value.
    // Integer fields compare as real numbers with a tolerance of 1e-7. On failure the position is past the last.
    bool find(const QString &fieldName, const QVariant &value);
    // General search forward from the current record; the predicate sees the listed columns.
    bool findIf(const QStringList &columns, const std::function<bool(const ScanRow &)> &predicate);
    // Makes the record with the item number current: forward from the current record first, then from the first
    // record, so of two records with the same number the one met first that way wins.
    bool findRecord(double itemNumber);
    // The largest value of an integer field over all records (optionally those where filterField equals
    // filterValue); 0 for none.
    qint64 maximum(const QString &fieldName) const;
    qint64 maximum(const QString &fieldName, const QString &filterField, const QVariant &filterValue) const;

    bool addBlankRecord();                      // appends an empty record and makes it current
    bool appendRecord(const PersonRecord &rec); // appends a whole record and makes it current
    // Puts a whole record back at the row id it had (an undo of its removal), so that it keeps its place in the
    // record order; fails, changing nothing, when that row id is taken. Makes it current.
    bool restoreRecord(qint64 rowId, const PersonRecord &rec);

    QVariant read(const QString &fieldName) const; // of the current record; the field's empty value when past the last
    QVariant read(int position) const;             // 1-based position
    bool write(const QString &fieldName, const QVariant &value);
    bool write(int position, const QVariant &value);
    // Writes several fields of the current record at once (one statement, one transaction).
    bool write(const std::vector<std::pair<QString, QVariant>> &values);
    std::optional<PersonRecord> readRecord() const;

    // Deletion: marked records stay readable until purged.
    bool markDeleted();
    bool isMarkedDeleted() const;
    bool purgeDeleted();

    // Reads the columns of every record in record order; the callback returns false to stop early.
    bool scan(const QStringList &columns, const std::function<bool(const ScanRow &)> &callback) const;

    // The same for at most `limit` records after the one with the row id, so that a long read can be done in
    // pieces with no statement open in between (the caller may hand control back to the event loop there).
    bool scanAfter(qint64 afterRowId, int limit, const QStringList &columns,
                   const std::function<bool(const ScanRow &)> &callback) const;

    // Multi-record changes run inside one transaction. Nested begins are counted; only the outermost commits.
    bool beginTransaction();
    bool commit();
    void rollback();

    // Small notes the program keeps in the file beside the table (a pending cut, for one). An empty value
    // removes the note. They take part in the current transaction like any other change.
    QString readNote(const QString &key) const;
    bool writeNote(const QString &key, const QString &value);

    // The change log of the person table, for callers that keep some of its columns in memory between questions.
    // A mark says where the log stands; changesSince lists the row ids inserted, changed or deleted on this
    // connection since the mark (in order, repeats possible). It answers false when that cannot be told: another
    // file was opened or this one closed, a transaction was rolled back, another connection committed changes, or
    // too many changes were made since; the caller then reads everything again.
    struct ChangeMark {
        quint64 epoch = 0;
        size_t position = 0;
        qint64 dataVersion = -1;
    };
    ChangeMark changeMark() const;
    bool changesSince(const ChangeMark &mark, std::vector<qint64> *rows) const;

    // Copies the open file byte for byte, as it lies on disk (still encrypted when protected), to target, inside a
    // read transaction of this connection so that the copy is a whole database (invariant 15). Refused while a
    // transaction of ours is open. A failed copy leaves no target behind.
    bool copyFileTo(const QString &target, QString *error = nullptr) const;

    QString lastError() const;

    // The connection itself, for tests and benchmarks that compare with plain SQL.
    sqlite3 *handle() const;

private:
    // Every field of the record that the open table has, by name, for one write.
    std::vector<std::pair<QString, QVariant>> recordValues(const PersonRecord &rec) const;
    OpenResult openWithKey(const QString &filePath, const FileKey &key, ShareMode mode);

    struct Private;
    std::unique_ptr<Private> d;
};

// Commits on commit(), rolls back when left without it.
class StoreTransaction
{
public:
    explicit StoreTransaction(PersonStore &store) : m_store(store), m_active(store.beginTransaction()) {}
    ~StoreTransaction()
    {
        if (m_active)
            m_store.rollback();
    }
    bool commit()
    {
        bool ok = m_active && m_store.commit();
        m_active = false;
        return ok;
    }
    StoreTransaction(const StoreTransaction &) = delete;
    StoreTransaction &operator=(const StoreTransaction &) = delete;

private:
    PersonStore &m_store;
    bool m_active;
};

} // namespace yw
