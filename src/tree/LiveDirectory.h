#pragma once

#include "pinyin/PinyinKey.h"
#include "store/PersonStore.h"
#include "tree/ItemDirectory.h"

#include <QDeadlineTimer>

#include <vector>

namespace yw
{

// An item directory kept in memory between questions, with each record's row id and name ("姓名") beside its tree
// fields, and brought up to date from the store's change log: after an edit only the rows the store logged are
// read again; after another file was opened, a rollback or a change by another connection, every row. Bringing it
// up to date is done in pieces, so that a caller can hand control back to the event loop between them.
class LiveDirectory
{
public:
    // Works towards the store's present state until the deadline has passed; true once up to date. The mark of
    // the store is taken when the work begins, so a change made between pieces is read at the next update.
    // `ok` turns false when the store could not be read (the directory is then empty).
    bool update(const PersonStore &store, const QDeadlineTimer &deadline, bool *ok = nullptr);
    // The whole update at once.
    bool refresh(const PersonStore &store);
    void clear();

    const ItemDirectory &directory() const { return m_directory; }
    int size() const { return m_directory.size(); }
    const QString &name(int index) const { return m_names[size_t(index)]; }
    // The pinyin keys of a row's caption and of its "姓名" (read as a person's name), made the first time they are
    // asked for and kept until the row changes; nothing of them is stored in the file.
    const pinyin::PinyinKey &captionKey(int index);
    const pinyin::PinyinKey &nameKey(int index);
    // Makes the keys of the rows that have none yet until the deadline has passed; true once every row has them.
    bool makeKeys(const QDeadlineTimer &deadline);

    // Keys made away from the directory (on another thread, from copies of the texts): the rows count their
    // changes, and keys made from the rows at one count are taken only while the count is the same.
    struct RowKeys {
        bool made = false;
        pinyin::PinyinKey caption;
        pinyin::PinyinKey name;
    };
    quint64 generation() const { return m_generation; }
    // The captions and names of every row, for making their keys elsewhere.
    void copyTexts(std::vector<QString> *captions, std::vector<QString> *names) const;
    // Keys made from copyTexts() at `generation`, one per row; false, and nothing taken, when the rows changed.
    // Rows that made their keys meanwhile keep them.
    bool takeKeys(quint64 generation, std::vector<RowKeys> &&keys);
    bool hasAllKeys() const { return m_keysMadeUpTo >= m_names.size() && !m_keys.empty(); }

    // A reader that keeps row indexes across visits of the event loop (a search under way) holds the directory;
    // meanwhile others read it as it is and leave the update to the holder.
    void hold() { ++m_holds; }
    void release() { --m_holds; }
    bool isHeld() const { return m_holds > 0; }
    qint64 rowId(int index) const { return m_rowIds[size_t(index)]; }
    // The index of the row at or after the row id, size() when none; row ids are in record order.
    int lowerBound(qint64 rowId) const;

    // The columns read for each row: "项目名称", "项目编号", "顶层位置号", "子项编号数据", "性别", "姓名".
    static const QStringList &columns();

private:
    enum class Stage { Idle, Reload, Reread };
    bool startUpdate(const PersonStore &store);
    bool reloadPiece(const PersonStore &store);
    bool rereadPiece(const PersonStore &store);
    void put(const ScanRow &row, int at, bool replace);
    void dropAt(int index);

    ItemDirectory m_directory;
    std::vector<qint64> m_rowIds;
    std::vector<QString> m_names;
    using Keys = RowKeys;
    std::vector<Keys> m_keys;  // empty until the first key is asked for, then one per row
    size_t m_keysMadeUpTo = 0; // rows before this have keys, unless a row changed since
    quint64 m_generation = 0;  // counts every change of the rows
    int m_holds = 0;
    Keys &keysAt(int index);
    PersonStore::ChangeMark m_mark;
    bool m_loaded = false;

    Stage m_stage = Stage::Idle;
    PersonStore::ChangeMark m_target;
    std::vector<qint64> m_pending; // rows to read again, ascending
    size_t m_next = 0;
    qint64 m_lastRowId = 0;
};

} // namespace yw
