#pragma once

#include <QString>

#include <vector>

namespace yw
{

class ItemDirectory;

// The relationship network as a graph: one node per record (per item number, however many times it is listed in
// the tree) and one edge per parent-to-child listing. Built from the in-memory directory, never from the store, and
// never written back. A child list that names an item twice gives one edge; one that names a missing record gives
// none; cycles are kept as they are (each node is visited once, so a cycle ends).
//
// Every graph is bounded: at most `Limits::nodes` nodes are taken, in the order the walk finds them, and
// `nodesLeftOut` counts the further nodes in scope; edges are taken only between nodes that were taken, at most
// `Limits::edges` of them, the rest counted in `edgesLeftOut`.
class NetworkGraph
{
public:
    // The nodes a picture holds at most, and the edges between them.
    static constexpr int MaxNodes = 5000;
    static constexpr int MaxEdges = 100000;
    // The widest neighbourhood around one node, in links.
    static constexpr int MaxLinks = 3;

    struct Limits {
        int nodes = MaxNodes;
        int edges = MaxEdges;
    };

    enum class Kind { Person, Group };

    struct Node {
        int number = 0;
        QString caption;
        QString gender; // "性别" as stored; "分组" for a group
        Kind kind = Kind::Person;
        int topPosition = 0;
        int links = 0; // links from the centre of a neighbourhood, from the start of a branch; 0 for the whole file
    };

    // From parent to child, as node indexes.
    struct Edge {
        int parent = 0;
        int child = 0;
        bool operator==(const Edge &) const = default;
    };

    // Every record: walked down from the top-level items in the order of their positions, then from every record
    // not reached yet, in record order.
    static NetworkGraph wholeFile(const ItemDirectory &directory) { return wholeFile(directory, Limits()); }
    static NetworkGraph wholeFile(const ItemDirectory &directory, Limits limits);
    // The item and everything reachable from it through child lists. Empty when no record has the number.
    static NetworkGraph branch(const ItemDirectory &directory, int number)
    {
        return branch(directory, number, Limits());
    }
    static NetworkGraph branch(const ItemDirectory &directory, int number, Limits limits);
    // The item and every node within `links` links of it, edges taken both ways (parents and children), nearer
    // nodes first. `links` is held to 1..MaxLinks. Empty when no record has the number.
    static NetworkGraph around(const ItemDirectory &directory, int number, int links)
    {
        return around(directory, number, links, Limits());
    }
    static NetworkGraph around(const ItemDirectory &directory, int number, int links, Limits limits);

    int nodeCount() const { return int(m_nodes.size()); }
    int edgeCount() const { return int(m_edges.size()); }
    const std::vector<Node> &nodes() const { return m_nodes; }
    const std::vector<Edge> &edges() const { return m_edges; }
    const Node &node(int index) const { return m_nodes[size_t(index)]; }
    // The node of the item number; -1 when it is not in the graph.
    int indexOf(int number) const;

    int nodesLeftOut() const { return m_nodesLeftOut; }
    int edgesLeftOut() const { return m_edgesLeftOut; }

private:
    class Builder;

    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;
    std::vector<int> m_byNumber; // node indexes sorted by item number
    int m_nodesLeftOut = 0;
    int m_edgesLeftOut = 0;
};

} // namespace yw
