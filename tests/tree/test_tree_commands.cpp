#include "StoreFixture.h"

#include "tree/ChildList.h"
#include "tree/TreeCommands.h"

using namespace yw;

namespace
{

class TreeCommandsTest : public StoreFixture
{
protected:
    TreeStore tree{store};
    TreeCommands commands{tree};

    void SetUp() override
    {
        createOpen();
        // 1 (top) lists 2 and 3; 3 lists 4; 5 (top) lists 4 too; 6 is a top-level person.
        add(1, 1, {2, 3});
        add(2, 0, {}, Gender::Male);
        add(3, 0, {4});
        add(4, 0, {}, Gender::Female);
        add(5, 2, {4});
        add(6, 3, {}, Gender::Male);
    }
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
    QString name(int number)
    {
        EXPECT_TRUE(store.findRecord(number));
        return store.read(F::姓名).toString();
    }
};

} // namespace

TEST_F(TreeCommandsTest, AddedItemsAreListedAndNamedInOneStep)
{
    const std::optional<int> person = commands.addItem(3, QStringLiteral("张三"), Gender::Male, true);
    ASSERT_TRUE(person);
    EXPECT_EQ(*person, 7);
    EXPECT_EQ(children(3), (std::vector<int>{4, 7}));
    EXPECT_EQ(name(7), QStringLiteral("张三"));

    const std::optional<int> unnamed = commands.addItem(3, QStringLiteral("未命名"), Gender::Male, false);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(name(*unnamed), QString());
    const std::optional<int> group = commands.addItem(-1, QStringLiteral("同学"), Gender::Group, true);
    ASSERT_TRUE(group);
    EXPECT_EQ(name(*group), QString()); // a group has no "姓名"
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 5, 6, *group}));

    EXPECT_EQ(commands.addGroups(2, {QStringLiteral("甲"), QStringLiteral("乙")}), (std::vector<int>{10, 11}));
    EXPECT_EQ(children(2), (std::vector<int>{10, 11}));
}

TEST_F(TreeCommandsTest, AnAddUnderAGoneParentLeavesTheFileAsItWas)
{
    EXPECT_FALSE(commands.addItem(99, QStringLiteral("某人"), Gender::Male, true));
    EXPECT_TRUE(commands.addGroups(99, {QStringLiteral("组")}).empty());
    EXPECT_FALSE(tree.record(7));
    EXPECT_EQ(tree.allocateItemNumber(), 7);
}

TEST_F(TreeCommandsTest, PastesRefuseDuplicatesAndChangeNothingThen)
{
    struct Case {
        const char *what;
        int parent; // 0: as a child of target
        int target;
        int number;
        PasteResult expected;
    };
    const Case cases[] = {
        {"onto itself", 0, 3, 3, PasteResult::SameItem},
        {"already a child", 0, 3, 4, PasteResult::AlreadyChild},
        {"already beside it", 1, 2, 3, PasteResult::AlreadySibling},
        {"already at the top", -1, 1, 6, PasteResult::AlreadySibling},
        {"under a gone target", 0, 99, 2, PasteResult::Failed},
    };
    for (const Case &c : cases) {
        const PasteResult result = c.parent == 0 ? commands.pasteAsChild(c.target, c.number, false)
                                                 : commands.pasteBeside(c.parent, c.target, true, c.number, false);
        EXPECT_EQ(result, c.expected) << c.what;
    }
    EXPECT_EQ(children(1), (std::vector<int>{2, 3}));
    EXPECT_EQ(children(3), (std::vector<int>{4}));
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 5, 6}));
}

TEST_F(TreeCommandsTest, PastesPlaceTheItemAndFinishAPendingCut)
{
    ASSERT_TRUE(tree.cutChild(1, 2));
    ASSERT_TRUE(tree.pendingCut());
    EXPECT_EQ(commands.pasteBeside(3, 4, false, 2, true), PasteResult::Done);
    EXPECT_EQ(children(3), (std::vector<int>{2, 4}));
    EXPECT_FALSE(tree.pendingCut());

    EXPECT_EQ(commands.pasteAsChild(5, 6, false), PasteResult::Done);
    EXPECT_EQ(children(5), (std::vector<int>{4, 6}));
    EXPECT_EQ(commands.pasteBeside(-1, 1, true, 4, false), PasteResult::Done);
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(tree.numberAtTopPosition(2), 4);
    EXPECT_EQ(tree.numberAtTopPosition(9), 0);
}

TEST_F(TreeCommandsTest, RemovingABranchKeepsWhatIsListedElsewhere)
{
    const std::optional<QByteArray> left = commands.removeBranch(1, 3);
    ASSERT_TRUE(left);
    EXPECT_EQ(childlist::decode(*left), (std::vector<int>{2}));
    EXPECT_FALSE(tree.record(3));
    EXPECT_TRUE(tree.record(4)); // 5 still lists it

    ASSERT_TRUE(commands.removeBranch(-1, 5));
    EXPECT_FALSE(tree.record(5));
    EXPECT_FALSE(tree.record(4));
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 6}));
    EXPECT_FALSE(commands.removeBranch(99, 2));
    EXPECT_EQ(children(1), (std::vector<int>{2}));
}

TEST_F(TreeCommandsTest, ChildrenSortedByPinyinGroupsFirstAndTheSortUndone)
{
    struct Child {
        int number;
        const char16_t *caption;
        QString gender;
    };
    const std::vector<Child> list = {
        {20, u"张三", Gender::Male},   {21, u"同学", Gender::Group},  {22, u"Tom", Gender::Male},
        {23, u"★", Gender::Female},    {24, u"李四", Gender::Female}, {25, u"朋友", Gender::Group},
        {26, u"王2", Gender::Unknown}, {27, u"安娜", Gender::Female}, {28, u"王1", Gender::Male},
        {29, u"张三", Gender::Male}, // the same caption twice: kept in the order they were
    };
    std::vector<int> numbers;
    for (const Child &c : list) {
        ASSERT_TRUE(tree.addRecord(c.number, QString::fromUtf16(c.caption), c.gender));
        numbers.push_back(c.number);
    }
    numbers.insert(numbers.begin() + 3, 99); // a number without a record
    ASSERT_TRUE(tree.writeChildren(6, childlist::encode(numbers)));
    const QByteArray before = tree.record(6)->children;

    const std::optional<ChildOrderUndo> undo = commands.sortChildrenByPinyin(6);
    ASSERT_TRUE(undo);
    // 朋友 pengyou, 同学 tongxue; 安娜 anna, 李四 lisi, Tom, 王1, 王2, 张三 twice; ★ has no pinyin; 99 last.
    EXPECT_EQ(children(6), (std::vector<int>{25, 21, 27, 24, 22, 28, 26, 20, 29, 23, 99}));
    ASSERT_TRUE(commands.canUndo(*undo));
    ASSERT_TRUE(commands.undoSort(*undo));
    EXPECT_EQ(tree.record(6)->children, before);

    // Once anything else changed the file, the sort stays.
    const std::optional<ChildOrderUndo> again = commands.sortChildrenByPinyin(6);
    ASSERT_TRUE(again);
    const QByteArray sorted = tree.record(6)->children;
    ASSERT_TRUE(tree.writeCaption(27, QStringLiteral("安娜娜")));
    EXPECT_FALSE(commands.canUndo(*again));
    EXPECT_FALSE(commands.undoSort(*again));
    EXPECT_EQ(tree.record(6)->children, sorted);
    // A list already in order is not written.
    const PersonStore::ChangeMark mark = store.changeMark();
    ASSERT_TRUE(commands.sortChildrenByPinyin(6));
    EXPECT_EQ(store.changeMark().position, mark.position);
    EXPECT_FALSE(commands.sortChildrenByPinyin(12345));
}
