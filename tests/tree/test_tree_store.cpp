#include "StoreFixture.h"

#include "tree/ChildList.h"
#include "tree/TreeStore.h"

using namespace yw;

namespace
{

class TreeStoreTest : public StoreFixture
{
protected:
    TreeStore tree{store};

    void add(int number, int top, std::vector<int> children, const QString &gender = Gender::Group)
    {
        ASSERT_TRUE(tree.addRecord(number, QStringLiteral("项%1").arg(number), gender, top));
        ASSERT_TRUE(tree.writeChildren(number, childlist::encode(children)));
    }
    std::vector<int> children(int number)
    {
        const auto r = tree.record(number);
        return r ? childlist::decode(r->children) : std::vector<int>{-999};
    }
    std::vector<int> topLevel()
    {
        std::vector<int> numbers;
        for (const TreeRecord &r : tree.topLevelRecords())
            numbers.push_back(r.number);
        return numbers;
    }
    std::vector<int> allNumbers()
    {
        std::vector<int> numbers;
        store.scan({F::项目编号}, [&](const ScanRow &r) {
            numbers.push_back(r.integer(0));
            return true;
        });
        return numbers;
    }
};

} // namespace

TEST_F(TreeStoreTest, TopLevelSkipsGapsAndTakesTheFirstHolder)
{
    createOpen();
    add(1, 1, {});
    add(7, 4, {});
    add(3, 2, {});
    add(9, 2, {}); // a second holder of position 2 is not shown
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 3, 7}));
    EXPECT_EQ(tree.allocateItemNumber(), 10);
    EXPECT_EQ(tree.allocateTopPosition(), 5);
}

TEST_F(TreeStoreTest, AllocationOnAnEmptyFile)
{
    createOpen();
    EXPECT_EQ(tree.allocateItemNumber(), 1);
    EXPECT_EQ(tree.allocateTopPosition(), 1);
    EXPECT_FALSE(tree.record(1).has_value());
}

TEST_F(TreeStoreTest, CutAndRestoreTopLevelItems)
{
    createOpen();
    add(1, 1, {});
    add(2, 2, {});
    add(3, 3, {});
    // The middle one goes back between the others.
    auto cut = tree.cutTopLevel(2);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->formerPosition, 2);
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 3}));
    EXPECT_EQ(tree.record(3)->topPosition, 2);
    RestoredCut back = tree.restoreCut(*cut);
    EXPECT_TRUE(back.restored);
    EXPECT_EQ(back.topPosition, 2);
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 2, 3}));
    // The last one goes back to the end.
    cut = tree.cutTopLevel(3);
    back = tree.restoreCut(*cut);
    EXPECT_EQ(back.topPosition, 3);
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(tree.pendingCut().has_value());
}

TEST_F(TreeStoreTest, CutAndRestoreChildren)
{
    createOpen();
    add(1, 1, {5, 6, 7});
    add(5, 0, {});
    add(6, 0, {});
    add(7, 0, {});
    add(8, 1, {9});
    add(9, 0, {});
    auto cut = tree.cutChild(1, 6);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->formerPosition, 2);
    EXPECT_EQ(children(1), (std::vector<int>{5, 7}));
    RestoredCut back = tree.restoreCut(*cut);
    EXPECT_EQ(back.beforeNumber, 7);
    EXPECT_EQ(children(1), (std::vector<int>{5, 6, 7}));
    // The only child: the list empties, and the child is appended on the way back.
    cut = tree.cutChild(8, 9);
    EXPECT_TRUE(children(8).empty());
    back = tree.restoreCut(*cut);
    EXPECT_TRUE(back.restored);
    EXPECT_EQ(back.beforeNumber, 0);
    EXPECT_EQ(children(8), (std::vector<int>{9}));
    // Not listed: nothing to cut.
    EXPECT_FALSE(tree.cutChild(8, 5).has_value());
}

TEST_F(TreeStoreTest, CutLeftPendingIsRestoredAtTheNextOpening)
{
    createOpen();
    add(1, 1, {5, 6});
    add(5, 0, {});
    add(6, 0, {});
    add(2, 2, {});
    add(3, 3, {});
    // A child cut, then a file closed without putting it back (as when the program dies).
    ASSERT_TRUE(tree.cutChild(1, 5).has_value());
    store.close();
    ASSERT_EQ(store.open(path(), QString(), ShareMode::Exclusive), OpenResult::Success);
    ASSERT_TRUE(tree.pendingCut().has_value());
    EXPECT_EQ(tree.pendingCut()->number, 5);
    EXPECT_TRUE(tree.restoreRecordedCut().restored);
    EXPECT_EQ(children(1), (std::vector<int>{5, 6}));
    EXPECT_FALSE(tree.pendingCut().has_value());
    EXPECT_FALSE(tree.restoreRecordedCut().restored);

    // The same for a top-level item, across a password change.
    ASSERT_TRUE(tree.cutTopLevel(2).has_value());
    ASSERT_TRUE(store.setPassword(QStringLiteral("口令")));
    store.close();
    ASSERT_EQ(store.open(path(), QStringLiteral("口令"), ShareMode::Exclusive), OpenResult::Success);
    EXPECT_EQ(tree.restoreRecordedCut().topPosition, 2);
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 2, 3}));
}

TEST_F(TreeStoreTest, SweepKeepsReachableRecordsOnly)
{
    createOpen();
    add(40, 0, {41}); // unreachable before anything happens, and listing a record of its own
    add(41, 0, {});
    add(1, 1, {2, 3});            // root
    add(2, 0, {4, 5});            // a group
    add(3, 0, {4, 2});            // another group listing 4 too, and 2 again: a cycle through 2 -> ... no, a DAG
    add(4, 0, {1}, Gender::Male); // lists its own ancestor: a cycle
    add(5, 0, {6}, Gender::Female);
    add(6, 0, {}, Gender::Male);
    add(7, 2, {});               // a second top-level item
    add(4, 0, {}, Gender::Male); // a later duplicate of number 4

    // Delete the branch of 2 from the root: 4 stays (listed under 3), 5 and 6 go.
    ASSERT_TRUE(tree.writeChildren(1, childlist::remove(tree.record(1)->children, 2)));
    ASSERT_TRUE(tree.writeChildren(3, childlist::encode({4})));
    EXPECT_EQ(tree.sweepUnreachable(), 6);
    EXPECT_EQ(allNumbers(), (std::vector<int>{1, 3, 4, 7}));
    EXPECT_EQ(children(4), (std::vector<int>{1}));
    EXPECT_EQ(tree.sweepUnreachable(), 0);
}
