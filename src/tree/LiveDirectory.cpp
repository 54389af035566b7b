#include "tree/LiveDirectory.h"

#include "store/PersonRecord.h"

#include <algorithm>
#include <limits>

namespace yw
{

namespace
{
constexpr int ReloadPiece = 2048;
constexpr int RereadPiece = 256;
} // namespace

const QStringList &LiveDirectory::columns()
{
    static const QStringList list = {F::项目名称, F::项目编号, F::顶层位置号, F::子项编号数据, F::性别, F::姓名};
    return list;
}

void LiveDirectory::clear()
{
    m_directory.clear();
    m_rowIds.clear();
    m_names.clear();
    m_keys.clear();
    m_keysMadeUpTo = 0;
    ++m_generation;
    m_mark = {};
    m_loaded = false;
    m_stage = Stage::Idle;
    m_pending.clear();
}

int LiveDirectory::lowerBound(qint64 rowId) const
{
    return int(std::lower_bound(m_rowIds.begin(), m_rowIds.end(), rowId) - m_rowIds.begin());
}

bool LiveDirectory::refresh(const PersonStore &store)
{
    bool ok = true;
    while (!update(store, QDeadlineTimer(QDeadlineTimer::Forever), &ok)) {
    }
    return ok;
}

bool LiveDirectory::startUpdate(const PersonStore &store)
{
    m_target = store.changeMark();
    std::vector<qint64> changed;
    if (m_loaded && store.changesSince(m_mark, &changed)) {
        if (changed.empty()) {
            m_mark = m_target;
            return true;
        }
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        // Reading many single rows costs more than one pass over all of them.
        if (changed.size() * 8 < size_t(std::max(size(), 1024))) {
            m_pending = std::move(changed);
            m_next = 0;
            m_stage = Stage::Reread;
            return false;
        }
    }
    m_directory.clear();
    m_rowIds.clear();
    m_names.clear();
    m_keys.clear();
    m_keysMadeUpTo = 0;
    ++m_generation;
    m_loaded = false;
    m_lastRowId = std::numeric_limits<qint64>::min();
    m_stage = Stage::Reload;
    return false;
}

bool LiveDirectory::update(const PersonStore &store, const QDeadlineTimer &deadline, bool *ok)
{
    if (!store.isOpen()) {
        clear();
        return true;
    }
    // Another file, or a rollback, while an update was under way: begin again.
    if (m_stage != Stage::Idle && store.changeMark().epoch != m_target.epoch) {
        m_stage = Stage::Idle;
        m_loaded = false;
    }
    if (m_stage == Stage::Idle && startUpdate(store))
        return true;
    while (m_stage != Stage::Idle) {
        const bool read = m_stage == Stage::Reload ? reloadPiece(store) : rereadPiece(store);
        if (!read) {
            clear();
            if (ok)
                *ok = false;
            return true;
        }
        if (m_stage == Stage::Idle) {
            m_mark = m_target;
            m_loaded = true;
            return true;
        }
        if (deadline.hasExpired())
            break;
    }
    return m_stage == Stage::Idle;
}

void LiveDirectory::put(const ScanRow &row, int at, bool replace)
{
    m_keysMadeUpTo = std::min(m_keysMadeUpTo, size_t(at));
    ++m_generation;
    ItemDirectory::Item item{row.integer(1), row.text(0), row.text(4), row.integer(2), row.bytes(3)};
    if (replace) {
        m_directory.replace(at, std::move(item));
        m_names[size_t(at)] = row.text(5);
        if (!m_keys.empty())
            m_keys[size_t(at)] = {};
    } else {
        m_directory.insert(at, std::move(item));
        m_rowIds.insert(m_rowIds.begin() + at, row.rowId());
        m_names.insert(m_names.begin() + at, row.text(5));
        if (!m_keys.empty())
            m_keys.insert(m_keys.begin() + at, Keys{});
    }
}

void LiveDirectory::dropAt(int index)
{
    m_keysMadeUpTo = std::min(m_keysMadeUpTo, size_t(index));
    ++m_generation;
    m_directory.remove(index);
    m_rowIds.erase(m_rowIds.begin() + index);
    m_names.erase(m_names.begin() + index);
    if (!m_keys.empty())
        m_keys.erase(m_keys.begin() + index);
}

bool LiveDirectory::reloadPiece(const PersonStore &store)
{
    int read = 0;
    const bool ok = store.scanAfter(m_lastRowId, ReloadPiece, columns(), [this, &read](const ScanRow &row) {
        ++read;
        m_lastRowId = row.rowId();
        ++m_generation;
        m_directory.append({row.integer(1), row.text(0), row.text(4), row.integer(2), row.bytes(3)});
        m_rowIds.push_back(row.rowId());
        m_names.push_back(row.text(5));
        return true;
    });
    if (ok && read < ReloadPiece)
        m_stage = Stage::Idle;
    return ok;
}

bool LiveDirectory::rereadPiece(const PersonStore &store)
{
    const size_t end = std::min(m_pending.size(), m_next + RereadPiece);
    for (; m_next < end; ++m_next) {
        const qint64 rowId = m_pending[m_next];
        const int at = lowerBound(rowId);
        const bool known = at < size() && m_rowIds[size_t(at)] == rowId;
        bool found = false;
        const bool ok = store.scanAfter(rowId - 1, 1, columns(), [&](const ScanRow &row) {
            found = row.rowId() == rowId;
            if (found)
                put(row, at, known);
            return true;
        });
        if (!ok)
            return false;
        if (!found && known)
            dropAt(at);
    }
    if (m_next == m_pending.size()) {
        m_pending.clear();
        m_stage = Stage::Idle;
    }
    return true;
}

LiveDirectory::Keys &LiveDirectory::keysAt(int index)
{
    // The keys take room only once a pinyin search asked for them; a directory never searched that way has none.
    if (m_keys.size() != m_names.size()) {
        m_keys.clear();
        m_keys.resize(m_names.size());
    }
    Keys &keys = m_keys[size_t(index)];
    if (!keys.made) {
        keys.caption = pinyin::makeKey(m_directory.at(index).caption);
        keys.name = pinyin::makeKey(m_names[size_t(index)], pinyin::TextKind::PersonName);
        keys.made = true;
    }
    return keys;
}

bool LiveDirectory::makeKeys(const QDeadlineTimer &deadline)
{
    if (m_keysMadeUpTo > m_names.size())
        m_keysMadeUpTo = 0;
    int sinceCheck = 0;
    for (; m_keysMadeUpTo < m_names.size(); ++m_keysMadeUpTo) {
        keysAt(int(m_keysMadeUpTo));
        if (++sinceCheck == 64) {
            sinceCheck = 0;
            if (deadline.hasExpired()) {
                ++m_keysMadeUpTo;
                return m_keysMadeUpTo == m_names.size();
            }
        }
    }
    return true;
}

void LiveDirectory::copyTexts(std::vector<QString> *captions, std::vector<QString> *names) const
{
    captions->clear();
    captions->reserve(m_names.size());
    for (int i = 0; i < size(); ++i)
        captions->push_back(m_directory.at(i).caption);
    *names = m_names;
}

bool LiveDirectory::takeKeys(quint64 generation, std::vector<RowKeys> &&keys)
{
    if (generation != m_generation || keys.size() != m_names.size())
        return false;
    m_keysMadeUpTo = m_names.size();
    // The usual case, no key asked for yet: the whole list at once.
    if (m_keys.empty()) {
        m_keys = std::move(keys);
        return true;
    }
    if (m_keys.size() != m_names.size()) {
        m_keys.clear();
        m_keys.resize(m_names.size());
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        Keys &row = m_keys[i];
        if (row.made)
            continue;
        row = std::move(keys[i]);
    }
    return true;
}

const pinyin::PinyinKey &LiveDirectory::captionKey(int index)
{
    return keysAt(index).caption;
}

const pinyin::PinyinKey &LiveDirectory::nameKey(int index)
{
    return keysAt(index).name;
}

} // namespace yw
