#pragma once

#include <QList>
#include <QString>

namespace yw
{

class LiveDirectory;
class PersonStore;

// What the filter box over the tree finds: the items whose caption ("项目名称") or name ("姓名") holds the typed
// text, or whose pinyin sounds like it, each with the path from a top-level item down to it along which the tree
// shows it. Read from the in-memory directory only; nothing is written.
class TreeFilter
{
public:
    // More hits than this are counted but not shown, so that a keystroke stays short whatever the file.
    static constexpr int MaxShown = 500;

    struct Result {
        QList<QList<int>> paths; // item numbers, top-level item first; at most MaxShown, in record order
        int found = 0;           // every hit, shown or not (past MaxShown, items listed nowhere count as well)
        bool ok = true;          // false when the file could not be read
    };

    explicit TreeFilter(LiveDirectory &directory) : m_directory(directory) {}

    // Brings the directory up to date (unless another reader holds it) and finds the items for the typed text.
    // An empty or blank text finds nothing.
    Result find(const PersonStore &store, const QString &typed);

    // Whether the row of the directory matches the typed text; `pinyin` is pinyin::normalizeTyped(typed).
    static bool matches(LiveDirectory &directory, int index, const QString &typed, const QString &pinyin);

private:
    LiveDirectory &m_directory;
};

} // namespace yw
