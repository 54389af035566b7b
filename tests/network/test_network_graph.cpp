#include "StoreFixture.h"

#include "network/NetworkGraph.h"
#include "store/PersonRecord.h"
#include "tree/ChildList.h"
#include "tree/ItemDirectory.h"
#include "tree/TreeStore.h"

#include <gtest/gtest.h>

using namespace yw;

namespace
{

ItemDirectory::Item item(int number, int top, std::vector<int> children, const QString &gender = Gender::Group)
{
    return {number, QStringLiteral("项%1").arg(number), gender, top, childlist::encode(children)};
}

// The nodes as "number@links" in graph order.
QString nodesOf(const NetworkGraph &g)
{
    QStringList out;
    for (const NetworkGraph::Node &n : g.nodes())
        out << QStringLiteral("%1@%2").arg(n.number).arg(n.links);
    return out.join(' ');
}

// The edges as "parent>child" by item number, in graph order.
QString edgesOf(const NetworkGraph &g)
{
    QStringList out;
    for (const NetworkGraph::Edge &e : g.edges())
        out << QStringLiteral("%1>%2").arg(g.node(e.parent).number).arg(g.node(e.child).number);
    return out.join(' ');
}

// Two top-level groups, 1 and 20. Person 10 is listed under the groups 1, 2 and 3; group 2 names 11 twice and the
// missing record 99; groups 3 and 4 list each other; person 21 lists itself; group 30 is neither top-level nor listed.
// A second record numbered 10 (listing 20) comes after the first and does not stand for it.
ItemDirectory sampleDirectory()
{
    ItemDirectory d;
    d.append(item(1, 1, {2, 3, 10}));
    d.append(item(2, 0, {10, 11, 11, 99}));
    d.append(item(3, 0, {10, 4}));
    d.append(item(4, 0, {3}));
    d.append(item(10, 0, {}, Gender::Male));
    d.append(item(11, 0, {12}, Gender::Female));
    d.append(item(12, 0, {}, Gender::Unknown));
    d.append(item(30, 0, {31}));
    d.append(item(31, 0, {}, Gender::Male));
    d.append(item(21, 0, {21}, Gender::Female));
    d.append(item(20, 2, {21}));
    d.append(item(10, 0, {20}, Gender::Female));
    return d;
}

enum class Scope { Whole, Branch, Around };

struct GraphCase {
    const char *name;
    Scope scope;
    int number;
    int links;
    NetworkGraph::Limits limits;
    const char *nodes;
    const char *edges;
    int nodesLeftOut;
    int edgesLeftOut;
};

class NetworkGraphTable : public ::testing::TestWithParam<GraphCase>
{
};

TEST_P(NetworkGraphTable, NodesEdgesAndWhatIsLeftOut)
{
    const GraphCase &c = GetParam();
    const ItemDirectory d = sampleDirectory();
    const NetworkGraph g = c.scope == Scope::Whole    ? NetworkGraph::wholeFile(d, c.limits)
                           : c.scope == Scope::Branch ? NetworkGraph::branch(d, c.number, c.limits)
                                                      : NetworkGraph::around(d, c.number, c.links, c.limits);
    EXPECT_EQ(nodesOf(g), QString::fromUtf8(c.nodes));
    EXPECT_EQ(edgesOf(g), QString::fromUtf8(c.edges));
    EXPECT_EQ(g.nodesLeftOut(), c.nodesLeftOut);
    EXPECT_EQ(g.edgesLeftOut(), c.edgesLeftOut);
}

constexpr NetworkGraph::Limits Unlimited{};

const GraphCase graphCases[] = {
    // Whole file: down from the top-level items by position, then the records not reached, in record order.
    {"WholeFile", Scope::Whole, 0, 0, Unlimited, "1@0 2@0 3@0 10@0 11@0 4@0 12@0 20@0 21@0 30@0 31@0",
     "1>2 1>3 1>10 2>10 2>11 3>10 3>4 11>12 4>3 20>21 21>21 30>31", 0, 0},
    {"WholeFileFiveNodes", Scope::Whole, 0, 0, {5, 1000}, "1@0 2@0 3@0 10@0 11@0", "1>2 1>3 1>10 2>10 2>11 3>10", 6, 0},
    {"WholeFileThreeEdges",
     Scope::Whole,
     0,
     0,
     {1000, 3},
     "1@0 2@0 3@0 10@0 11@0 4@0 12@0 20@0 21@0 30@0 31@0",
     "1>2 1>3 1>10",
     0,
     9},
    // Branches: everything reachable down the child lists, cycles walked once.
    {"BranchWithCycle", Scope::Branch, 3, 0, Unlimited, "3@0 10@1 4@1", "3>10 3>4 4>3", 0, 0},
    {"BranchWithDuplicateAndMissingChild", Scope::Branch, 2, 0, Unlimited, "2@0 10@1 11@1 12@2", "2>10 2>11 11>12", 0,
     0},
    {"BranchListingItself", Scope::Branch, 21, 0, Unlimited, "21@0", "21>21", 0, 0},
    {"BranchOfTheFirstRecordOfANumber", Scope::Branch, 10, 0, Unlimited, "10@0", "", 0, 0},
    {"BranchOfAMissingRecord", Scope::Branch, 99, 0, Unlimited, "", "", 0, 0},
    {"BranchTwoNodes", Scope::Branch, 1, 0, {2, 1000}, "1@0 2@1", "1>2", 5, 0},
    // Neighbourhoods: parents and children, nearer first.
    {"AroundPersonOneLink", Scope::Around, 10, 1, Unlimited, "10@0 1@1 2@1 3@1", "1>2 1>3 1>10 2>10 3>10", 0, 0},
    {"AroundPersonTwoLinks", Scope::Around, 10, 2, Unlimited, "10@0 1@1 2@1 3@1 11@2 4@2",
     "1>2 1>3 1>10 2>10 2>11 3>10 3>4 4>3", 0, 0},
    {"AroundPersonThreeLinks", Scope::Around, 10, 3, Unlimited, "10@0 1@1 2@1 3@1 11@2 4@2 12@3",
     "1>2 1>3 1>10 2>10 2>11 3>10 3>4 11>12 4>3", 0, 0},
    {"AroundLeafOneLink", Scope::Around, 12, 1, Unlimited, "12@0 11@1", "11>12", 0, 0},
    {"AroundLeafTwoLinks", Scope::Around, 12, 2, Unlimited, "12@0 11@1 2@2", "11>12 2>11", 0, 0},
    {"AroundLeafThreeLinks", Scope::Around, 12, 3, Unlimited, "12@0 11@1 2@2 10@3 1@3", "11>12 2>10 2>11 1>2 1>10", 0,
     0},
    {"AroundZeroLinksMeansOne", Scope::Around, 12, 0, Unlimited, "12@0 11@1", "11>12", 0, 0},
    {"AroundNineLinksMeansThree", Scope::Around, 12, 9, Unlimited, "12@0 11@1 2@2 10@3 1@3", "11>12 2>10 2>11 1>2 1>10",
     0, 0},
    {"AroundSelfListing", Scope::Around, 21, 1, Unlimited, "21@0 20@1", "21>21 20>21", 0, 0},
    {"AroundThreeNodes", Scope::Around, 10, 3, {3, 1000}, "10@0 1@1 2@1", "1>2 1>10 2>10", 4, 0},
    {"AroundAMissingRecord", Scope::Around, 99, 2, Unlimited, "", "", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Sample, NetworkGraphTable, ::testing::ValuesIn(graphCases),
                         [](const ::testing::TestParamInfo<GraphCase> &info) { return info.param.name; });

TEST(NetworkGraph, NodesCarryKindGenderAndCaption)
{
    const NetworkGraph g = NetworkGraph::wholeFile(sampleDirectory());
    EXPECT_GE(NetworkGraph::MaxNodes, 5000);
    const NetworkGraph::Node &person = g.node(g.indexOf(10));
    EXPECT_EQ(person.kind, NetworkGraph::Kind::Person);
    EXPECT_EQ(person.gender, Gender::Male); // the first record of the number
    EXPECT_EQ(person.caption, "项10");
    const NetworkGraph::Node &group = g.node(g.indexOf(20));
    EXPECT_EQ(group.kind, NetworkGraph::Kind::Group);
    EXPECT_EQ(group.topPosition, 2);
    EXPECT_EQ(g.indexOf(99), -1);
    EXPECT_EQ(g.indexOf(0), -1);
    for (int i = 0; i < g.nodeCount(); ++i)
        EXPECT_EQ(g.indexOf(g.node(i).number), i);
}

// Sizes far beyond the limits: a chain of 200,000 items closed into a cycle, one child listed a million times, and
// a group of 100,000 persons around one of them. Each graph stops at its limits and counts the rest.
TEST(NetworkGraph, LargeAndHostileInputsStayBounded)
{
    constexpr int chain = 200000;
    ItemDirectory d;
    for (int n = 1; n <= chain; ++n)
        d.append(item(n, n == 1 ? 1 : 0, {n == chain ? 1 : n + 1}));
    const NetworkGraph cycle = NetworkGraph::branch(d, 1);
    EXPECT_EQ(cycle.nodeCount(), NetworkGraph::MaxNodes);
    EXPECT_EQ(cycle.nodesLeftOut(), chain - NetworkGraph::MaxNodes);
    EXPECT_EQ(cycle.edgeCount(), NetworkGraph::MaxNodes - 1);
    const NetworkGraph aroundLast = NetworkGraph::around(d, chain, 3);
    EXPECT_EQ(
        nodesOf(aroundLast),
        QStringLiteral("%1@0 1@1 %2@1 2@2 %3@2 3@3 %4@3").arg(chain).arg(chain - 1).arg(chain - 2).arg(chain - 3));

    ItemDirectory repeated;
    repeated.append(item(1, 1, std::vector<int>(1000000, 2)));
    repeated.append(item(2, 0, {}, Gender::Male));
    EXPECT_EQ(edgesOf(NetworkGraph::wholeFile(repeated)), "1>2");

    ItemDirectory hub;
    std::vector<int> persons;
    for (int n = 2; n < 100002; ++n)
        persons.push_back(n);
    hub.append(item(1, 1, persons));
    for (int n : persons)
        hub.append(item(n, 0, {}, Gender::Female));
    const NetworkGraph around = NetworkGraph::around(hub, 500, 2);
    EXPECT_EQ(around.nodeCount(), NetworkGraph::MaxNodes);
    EXPECT_EQ(around.nodesLeftOut(), 100001 - NetworkGraph::MaxNodes);
    EXPECT_EQ(around.edgeCount(), NetworkGraph::MaxNodes - 1); // the group to each person taken
    EXPECT_EQ(around.node(0).number, 500);
    EXPECT_EQ(around.node(1).number, 1);
}

// The directory as loaded from a file gives the same graph as one built in memory.
class NetworkGraphStoreTest : public StoreFixture
{
};

TEST_F(NetworkGraphStoreTest, GraphOfALoadedDirectory)
{
    createOpen();
    TreeStore tree(store);
    const ItemDirectory sample = sampleDirectory();
    for (int i = 0; i < sample.size(); ++i) {
        const ItemDirectory::Item &it = sample.at(i);
        if (i == sample.size() - 1)
            break; // the store keeps item numbers unique
        ASSERT_TRUE(tree.addRecord(it.number, it.caption, it.gender, it.topPosition));
        ASSERT_TRUE(tree.writeChildren(it.number, it.children));
    }
    ItemDirectory loaded;
    ASSERT_TRUE(loaded.load(store));
    const NetworkGraph g = NetworkGraph::wholeFile(loaded);
    EXPECT_EQ(edgesOf(g), "1>2 1>3 1>10 2>10 2>11 3>10 3>4 11>12 4>3 20>21 21>21 30>31");
    EXPECT_EQ(nodesOf(NetworkGraph::around(loaded, 10, 2)), "10@0 1@1 2@1 3@1 11@2 4@2");
}

} // namespace
