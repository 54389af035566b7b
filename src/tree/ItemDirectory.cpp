#include "tree/ItemDirectory.h"

#include "store/PersonRecord.h"
#include "store/PersonStore.h"
#include "tree/ChildList.h"

#include <algorithm>
#include <climits>

namespace yw
{

bool ItemDirectory::Item::isGroup() const
{
    return gender == Gender::Group;
}

void ItemDirectory::clear()
{
    m_items.clear();
    m_firstIndex.clear();
    m_parents.clear();
    m_indexed = false;
    m_indexedUpTo = 0;
}

void ItemDirectory::append(Item item)
{
    m_items.push_back(std::move(item));
    m_indexed = false;
    m_indexedUpTo = 0;
}

void ItemDirectory::replace(int index, Item item)
{
    m_items[size_t(index)] = std::move(item);
    m_indexed = false;
    m_indexedUpTo = 0;
}

void ItemDirectory::insert(int index, Item item)
{
    m_items.insert(m_items.begin() + index, std::move(item));
    m_indexed = false;
    m_indexedUpTo = 0;
}

void ItemDirectory::remove(int index)
{
    m_items.erase(m_items.begin() + index);
    m_indexed = false;
    m_indexedUpTo = 0;
}

bool ItemDirectory::load(const PersonStore &store)
{
    clear();
    const QStringList columns = {F::项目名称, F::项目编号, F::顶层位置号, F::子项编号数据, F::性别};
    m_items.reserve(size_t(std::max(0, store.recordCount())));
    return store.scan(columns, [this](const ScanRow &row) {
        m_items.push_back({row.integer(1), row.text(0), row.text(4), row.integer(2), row.bytes(3)});
        return true;
    });
}

void ItemDirectory::buildParentIndex() const
{
    while (!indexSome(int(m_items.size()))) {
    }
}

bool ItemDirectory::indexSome(int count) const
{
    if (m_indexed)
        return true;
    if (m_indexedUpTo == 0) {
        m_firstIndex.clear();
        m_parents.clear();
        m_firstIndex.reserve(qsizetype(m_items.size()));
        m_parents.reserve(m_items.size());
    }
    const int end = std::min(int(m_items.size()), m_indexedUpTo + std::max(1, count));
    for (int i = m_indexedUpTo; i < end; ++i) {
        const Item &item = m_items[size_t(i)];
        for (int child : childlist::decode(item.children))
            m_parents.emplace_back(child, i);
        m_firstIndex.insert(item.number, m_firstIndex.value(item.number, i)); // the first in record order wins
    }
    m_indexedUpTo = end;
    m_indexed = m_indexedUpTo >= int(m_items.size());
    if (m_indexed) {
        // By child, then by parent in record order; a parent that lists a child twice counts once.
        std::sort(m_parents.begin(), m_parents.end());
        m_parents.erase(std::unique(m_parents.begin(), m_parents.end()), m_parents.end());
    }
    return m_indexed;
}

int ItemDirectory::indexOf(int number) const
{
    buildParentIndex();
    return m_firstIndex.value(number, -1);
}

QList<int> ItemDirectory::parentsOf(int number) const
{
    buildParentIndex();
    const auto first = std::lower_bound(m_parents.begin(), m_parents.end(), std::pair(number, INT_MIN));
    QList<int> parents;
    for (auto it = first; it != m_parents.end() && it->first == number; ++it)
        parents.append(it->second);
    return parents;
}

QList<ItemDirectory::Path> ItemDirectory::pathsUp(int start, int initialPersons) const
{
    QList<Path> paths;
    if (start < 0 || start >= size())
        return paths;
    Path first;
    first.items.append(start);
    first.persons = initialPersons;
    first.complete = at(start).topPosition >= 1;
    paths.append(first);

    // The walk runs on an explicit stack, so that a very deep tree cannot exhaust the call stack. A step extends
    // one path from its last item; the path only grows while the step is on the stack, so the path as it was
    // before the step is its first `length` items with `persons` persons.
    struct Step {
        qsizetype path;
        qsizetype length;
        int persons;
        QList<int> parents;
        qsizetype next = 0;
        bool extendedOwnPath = false;
    };
    std::vector<Step> stack;
    auto push = [&](qsizetype path) {
        const Path &p = paths[path];
        stack.push_back({path, p.items.size(), p.persons, parentsOf(at(p.items.last()).number)});
    };
    if (!first.complete)
        push(0);
    while (!stack.empty()) {
        Step &step = stack.back();
        if (step.next >= step.parents.size()) {
            stack.pop_back();
            continue;
        }
        const int parent = step.parents[step.next++];
        const QList<int> &items = paths[step.path].items;
        const bool onPath = std::any_of(items.cbegin(), items.cbegin() + step.length,
                                        [&](int index) { return at(index).number == at(parent).number; });
        if (onPath)
            continue;
        qsizetype target = step.path;
        if (step.extendedOwnPath) {
            if (paths.size() >= MaxPaths)
                break;
            Path copy;
            copy.items = items.first(step.length);
            copy.persons = step.persons;
            paths.append(copy);
            target = paths.size() - 1;
        }
        step.extendedOwnPath = true;
        Path &path = paths[target];
        path.items.append(parent);
        if (!at(parent).isGroup())
            ++path.persons;
        if (at(parent).topPosition >= 1)
            path.complete = true;
        else
            push(target); // invalidates `step`
    }
    paths.removeIf([](const Path &p) { return !p.complete; });
    return paths;
}

QList<int> ItemDirectory::revealPath(int number) const
{
    const int start = indexOf(number);
    const QList<Path> paths = pathsUp(start);
    const Path *best = nullptr;
    for (const Path &path : paths) {
        if (!best || path.persons < best->persons)
            best = &path;
    }
    QList<int> numbers;
    if (!best)
        return numbers;
    for (auto it = best->items.crbegin(); it != best->items.crend(); ++it)
        numbers.append(at(*it).number);
    return numbers;
}

} // namespace yw
