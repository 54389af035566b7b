#include "network/NetworkGraph.h"

#include "store/PersonRecord.h"
#include "tree/ChildList.h"
#include "tree/ItemDirectory.h"

#include <algorithm>
#include <climits>
#include <deque>

namespace yw
{

// Walks the directory by directory index. Only the first record of a number stands for it (as in
// ItemDirectory::indexOf): a later record with the same number is neither a node nor a parent.
class NetworkGraph::Builder
{
public:
    Builder(const ItemDirectory &directory, Limits limits)
        : m_directory(directory), m_limits(limits), m_links(size_t(directory.size()), -1),
          m_nodeOf(size_t(directory.size()), -1)
    {
        m_graph.m_nodes.reserve(size_t(std::clamp(limits.nodes, 0, directory.size())));
    }

    // The directory index that stands for the number; -1 for a missing record.
    int indexOfNumber(int number) const { return m_directory.indexOf(number); }
    bool standsForItsNumber(int index) const { return indexOfNumber(m_directory.at(index).number) == index; }
    bool reached(int index) const { return m_links[size_t(index)] >= 0; }

    // Breadth first from `start` (which must not be reached yet), down the child lists, and up to the parents too
    // when `upwards`; nodes further than `maxLinks` from the start are not reached.
    void walk(int start, bool upwards, int maxLinks)
    {
        std::deque<int> queue;
        reach(start, 0, queue);
        while (!queue.empty()) {
            const int index = queue.front();
            queue.pop_front();
            take(index);
            const int links = m_links[size_t(index)];
            if (links >= maxLinks)
                continue;
            for (int child : childlist::decode(m_directory.at(index).children)) {
                const int c = indexOfNumber(child);
                if (c >= 0 && !reached(c))
                    reach(c, links + 1, queue);
            }
            if (upwards)
                for (int parent : m_directory.parentsOf(m_directory.at(index).number))
                    if (!reached(parent) && standsForItsNumber(parent))
                        reach(parent, links + 1, queue);
        }
    }

    // The edges between the nodes taken, each parent's in the order of its child list, each child once.
    NetworkGraph finish(bool keepLinks)
    {
        std::vector<int> lastParent(size_t(m_directory.size()), -1);
        for (int n = 0; n < m_graph.nodeCount(); ++n) {
            for (int child : childlist::decode(m_directory.at(m_indexOfNode[size_t(n)]).children)) {
                const int c = indexOfNumber(child);
                if (c < 0 || m_nodeOf[size_t(c)] < 0 || lastParent[size_t(c)] == n)
                    continue;
                lastParent[size_t(c)] = n;
                if (m_graph.edgeCount() < m_limits.edges)
                    m_graph.m_edges.push_back({n, m_nodeOf[size_t(c)]});
                else
                    ++m_graph.m_edgesLeftOut;
            }
        }
        if (!keepLinks)
            for (Node &node : m_graph.m_nodes)
                node.links = 0;
        std::vector<int> &byNumber = m_graph.m_byNumber;
        byNumber.resize(m_graph.m_nodes.size());
        for (size_t i = 0; i < byNumber.size(); ++i)
            byNumber[i] = int(i);
        const std::vector<Node> &nodes = m_graph.m_nodes;
        std::sort(byNumber.begin(), byNumber.end(),
                  [&](int a, int b) { return nodes[size_t(a)].number < nodes[size_t(b)].number; });
        return std::move(m_graph);
    }

private:
    void reach(int index, int links, std::deque<int> &queue)
    {
        m_links[size_t(index)] = links;
        queue.push_back(index);
    }

    void take(int index)
    {
        if (m_graph.nodeCount() >= m_limits.nodes) {
            ++m_graph.m_nodesLeftOut;
            return;
        }
        const ItemDirectory::Item &item = m_directory.at(index);
        m_nodeOf[size_t(index)] = m_graph.nodeCount();
        m_indexOfNode.push_back(index);
        m_graph.m_nodes.push_back({item.number, item.caption, item.gender, item.isGroup() ? Kind::Group : Kind::Person,
                                   item.topPosition, m_links[size_t(index)]});
    }

    const ItemDirectory &m_directory;
    Limits m_limits;
    std::vector<int> m_links;       // by directory index: links from the start of its walk; -1 while not reached
    std::vector<int> m_nodeOf;      // by directory index: its node; -1 when not taken
    std::vector<int> m_indexOfNode; // by node: its directory index
    NetworkGraph m_graph;
};

NetworkGraph NetworkGraph::wholeFile(const ItemDirectory &directory, Limits limits)
{
    Builder builder(directory, limits);
    std::vector<int> starts;
    for (int i = 0; i < directory.size(); ++i)
        if (directory.at(i).topPosition >= 1)
            starts.push_back(i);
    std::stable_sort(starts.begin(), starts.end(),
                     [&](int a, int b) { return directory.at(a).topPosition < directory.at(b).topPosition; });
    for (int i = 0; i < directory.size(); ++i)
        starts.push_back(i);
    for (int start : starts)
        if (!builder.reached(start) && builder.standsForItsNumber(start))
            builder.walk(start, false, INT_MAX);
    return builder.finish(false);
}

NetworkGraph NetworkGraph::branch(const ItemDirectory &directory, int number, Limits limits)
{
    Builder builder(directory, limits);
    const int start = builder.indexOfNumber(number);
    if (start >= 0)
        builder.walk(start, false, INT_MAX);
    return builder.finish(true);
}

NetworkGraph NetworkGraph::around(const ItemDirectory &directory, int number, int links, Limits limits)
{
    Builder builder(directory, limits);
    const int start = builder.indexOfNumber(number);
    if (start >= 0)
        builder.walk(start, true, std::clamp(links, 1, MaxLinks));
    return builder.finish(true);
}

int NetworkGraph::indexOf(int number) const
{
    const auto it = std::lower_bound(m_byNumber.begin(), m_byNumber.end(), number,
                                     [&](int index, int n) { return m_nodes[size_t(index)].number < n; });
    return it != m_byNumber.end() && m_nodes[size_t(*it)].number == number ? *it : -1;
}

} // namespace yw
