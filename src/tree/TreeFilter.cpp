#include "tree/TreeFilter.h"

#include "pinyin/PinyinKey.h"
#include "tree/LiveDirectory.h"

#include <QDeadlineTimer>

namespace yw
{

bool TreeFilter::matches(LiveDirectory &directory, int index, const QString &typed, const QString &pinyin)
{
    if (directory.directory().at(index).caption.contains(typed, Qt::CaseInsensitive) ||
        directory.name(index).contains(typed, Qt::CaseInsensitive))
        return true;
    return !pinyin.isEmpty() &&
           (pinyin::matches(directory.captionKey(index), pinyin) || pinyin::matches(directory.nameKey(index), pinyin));
}

TreeFilter::Result TreeFilter::find(const PersonStore &store, const QString &typed)
{
    Result result;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return result;
    if (!m_directory.isHeld()) {
        bool ok = true;
        m_directory.update(store, QDeadlineTimer(QDeadlineTimer::Forever), &ok);
        result.ok = ok;
    }
    const QString pinyin = pinyin::normalizeTyped(text);
    const ItemDirectory &items = m_directory.directory();
    for (int index = 0; index < m_directory.size(); ++index) {
        if (!matches(m_directory, index, text, pinyin))
            continue;
        // An item listed nowhere in the tree (an orphan) has no path and is not counted.
        if (result.paths.size() < MaxShown) {
            QList<int> path = items.revealPath(items.at(index).number);
            if (path.isEmpty())
                continue;
            result.paths.append(std::move(path));
        }
        ++result.found;
    }
    return result;
}

} // namespace yw
