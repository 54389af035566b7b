#include "StoreFixture.h"

#include "tree/ChildList.h"
#include "tree/ItemDirectory.h"
#include "tree/TreeStore.h"

using namespace yw;

namespace
{

class ItemDirectoryTest : public StoreFixture
{
protected:
    TreeStore tree{store};
    ItemDirectory directory;

    void SetUp() override { createOpen(); }

    void add(int number, int top, std::vector<int> children, const QString &gender = Gender::Group)
    {
        ASSERT_TRUE(tree.addRecord(number, QStringLiteral("项%1").arg(number), gender, top));
        ASSERT_TRUE(tree.writeChildren(number, childlist::encode(children)));
    }

    // Every complete path as its numbers from the start upwards, with the person count.
    QStringList paths(int number, int initialPersons = 0)
    {
        QStringList out;
        for (const ItemDirectory::Path &p : directory.pathsUp(directory.indexOf(number), initialPersons)) {
            QStringList numbers;
            for (int index : p.items)
                numbers << QString::number(directory.at(index).number);
            out << numbers.join('/') + QStringLiteral(":%1").arg(p.persons);
        }
        return out;
    }
};

TEST_F(ItemDirectoryTest, LoadsTheTreeFieldsInRecordOrder)
{
    add(1, 1, {2}, Gender::Male);
    add(2, 0, {3, 3}, Gender::Female);
    add(3, 0, {});
    ASSERT_TRUE(directory.load(store));
    ASSERT_EQ(directory.size(), 3);
    EXPECT_EQ(directory.at(0).caption, "项1");
    EXPECT_EQ(directory.at(0).topPosition, 1);
    EXPECT_EQ(directory.at(1).gender, "女");
    EXPECT_FALSE(directory.at(1).isGroup());
    EXPECT_TRUE(directory.at(2).isGroup());
    EXPECT_EQ(directory.indexOf(3), 2);
    EXPECT_EQ(directory.indexOf(9), -1);
    EXPECT_EQ(directory.parentsOf(3), QList<int>({1})); // listed twice, one parent
}

TEST_F(ItemDirectoryTest, PathsInTheOrderTheWalkFindsThem)
{
    // 10 is a person under group 20 and under person 30. 20 lies under the top groups 40 and 50; 30 under the
    // top group 60. A cycle 70 <-> 80 leads nowhere.
    add(40, 1, {20});
    add(30, 0, {10}, Gender::Male);
    add(20, 0, {10});
    add(50, 2, {20});
    add(60, 3, {30});
    add(10, 0, {}, Gender::Female);
    add(70, 0, {80, 10});
    add(80, 0, {70});
    ASSERT_TRUE(directory.load(store));

    // Parents of 10 in record order: 30, 20, 70. 30's way up first, then a copy for 20 (which forks to 40 and
    // 50), then one for 70 that never reaches the top.
    EXPECT_EQ(paths(10), QStringList({"10/30/60:1", "10/20/40:0", "10/20/50:0"}));
    EXPECT_EQ(paths(10, 1), QStringList({"10/30/60:2", "10/20/40:1", "10/20/50:1"}));
    // The fewest persons win, and of equals the first found.
    EXPECT_EQ(directory.revealPath(10), QList<int>({40, 20, 10}));
    EXPECT_EQ(directory.revealPath(40), QList<int>({40}));
    EXPECT_TRUE(directory.revealPath(70).isEmpty());
    EXPECT_TRUE(directory.revealPath(99).isEmpty());
}

TEST_F(ItemDirectoryTest, FirstFoundWinsAmongEqualCounts)
{
    add(1, 1, {3});
    add(2, 2, {3});
    add(3, 0, {4}, Gender::Male);
    add(4, 0, {}, Gender::Male);
    ASSERT_TRUE(directory.load(store));
    EXPECT_EQ(paths(4), QStringList({"4/3/1:1", "4/3/2:1"}));
    EXPECT_EQ(directory.revealPath(4), QList<int>({1, 3, 4}));
}

TEST_F(ItemDirectoryTest, ManyWaysUpAreCutAtTheLimit)
{
    // Twenty levels, each item under two parents: 2^20 ways up.
    StoreTransaction tx(store);
    add(1, 1, {2, 3});
    for (int level = 0; level < 20; ++level) {
        const int a = 2 + 2 * level;
        const std::vector<int> next = level < 19 ? std::vector<int>{a + 2, a + 3} : std::vector<int>{99};
        add(a, 0, next);
        add(a + 1, 0, next);
    }
    add(99, 0, {}, Gender::Male);
    ASSERT_TRUE(tx.commit());
    ASSERT_TRUE(directory.load(store));
    EXPECT_EQ(directory.pathsUp(directory.indexOf(99)).size(), ItemDirectory::MaxPaths);
    EXPECT_EQ(directory.revealPath(99).size(), 22);
}

} // namespace
