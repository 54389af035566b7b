#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace yw
{

class PersonStore;

// The tree fields of every record, in record order: what is needed to work out where a person sits in the tree
// without touching the tree control. The search and the reminder window build one and follow paths upwards in it.
class ItemDirectory
{
public:
    struct Item {
        int number = 0;
        QString caption; // "项目名称"
        QString gender;  // "性别"; "分组" for a group
        int topPosition = 0;
        QByteArray children; // "子项编号数据"

        bool isGroup() const;
    };

    // A way from an item up to a top-level item. `items` holds directory indexes from the item itself upwards;
    // `persons` counts the persons among the items added above the start (plus the count the walk began with).
    struct Path {
        QList<int> items;
        int persons = 0;
        bool complete = false; // reaches an item with a top-level position
    };

    // More ways up than this are not followed: a tree in which many persons sit under several parents at every
    // level could otherwise yield an exponential number of paths.
    static constexpr int MaxPaths = 4096;

    void clear();
    void append(Item item);
    // Changes of single items, for a directory kept up to date; each drops the parent index, which the next
    // question builds again.
    void replace(int index, Item item);
    void insert(int index, Item item);
    void remove(int index);
    int size() const { return int(m_items.size()); }
    const Item &at(int index) const { return m_items[size_t(index)]; }

    // Rebuilds the directory from the store in one pass over the five tree fields.
    bool load(const PersonStore &store);

    // The first item in record order with the number; -1 when none has it.
    int indexOf(int number) const;
    // The items whose child list holds the number, in record order, each once.
    QList<int> parentsOf(int number) const;

    // Every way from the item at `start` up to a top-level item, in the order the walk finds them: each item is
    // extended by its first parent, and for every further parent a copy of the path as it was before that step
    // is made and extended in turn. A parent already on the path is skipped, so a cycle in the data ends. Paths
    // that never reach the top are left out. A person parent adds 1 to the path's count, which starts at
    // `initialPersons`.
    QList<Path> pathsUp(int start, int initialPersons = 0) const;

    // The path along which a person is revealed: of the complete paths, in the order found, the first with the
    // fewest persons; the item numbers from the top-level item down to the person. Empty when the number is
    // unknown or no path reaches the top.
    QList<int> revealPath(int number) const;

    // Builds the parent index, which the questions above build at once when needed, a part at a time: `count`
    // more items. True once the index is complete, so that long work can be split between visits of the event loop.
    bool indexSome(int count) const;

private:
    void buildParentIndex() const;

    std::vector<Item> m_items;
    mutable QHash<int, int> m_firstIndex;
    mutable std::vector<std::pair<int, int>> m_parents; // (child number, parent index), sorted once complete
    mutable bool m_indexed = false;
    mutable int m_indexedUpTo = 0;
};

} // namespace yw
