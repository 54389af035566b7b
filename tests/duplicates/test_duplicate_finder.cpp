#include "StoreFixture.h"

#include "duplicates/DuplicateFinder.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

using namespace yw;
using namespace yw::duplicates;

namespace
{

class DuplicateFinderTest : public StoreFixture
{
protected:
    TreeStore tree{store};

    void SetUp() override { createOpen(); }
    void add(int number, int top, std::vector<int> children, const QString &gender, const char *name,
             const char *phone = "", const char *email = "")
    {
        ASSERT_TRUE(tree.addRecord(number, QString::fromUtf8(name), gender, top));
        ASSERT_TRUE(tree.writeChildren(number, childlist::encode(children)));
        ASSERT_TRUE(store.findRecord(number));
        ASSERT_TRUE(store.write({{F::姓名, QString::fromUtf8(name)},
                                 {F::家庭电话, QString::fromUtf8(phone)},
                                 {F::单位电邮, QString::fromUtf8(email)}}));
    }
};

} // namespace

TEST_F(DuplicateFinderTest, GroupsPersonsOfOneNameAndTellsWhoSharesAContact)
{
    add(1, 1, {10, 11}, Gender::Male, "我");
    add(10, 0, {20, 22, 24}, Gender::Group, "张三"); // a group of that name is never a member
    add(11, 0, {21, 23, 25, 26, 20}, Gender::Group, "同事");
    add(20, 0, {}, Gender::Male, "张三", "010-62345678");
    add(21, 0, {}, Gender::Male, "张 三", "(010) 6234 5678");
    add(22, 0, {}, Gender::Female, "李四", "", "li@x.cn");
    add(23, 0, {}, Gender::Male, "张三", "13900139000");
    add(24, 0, {}, Gender::Female, "李四", "", "LI@x.cn ");
    add(25, 0, {}, Gender::Female, "王五", "010-62345678"); // the family phone, under another name
    add(26, 0, {}, Gender::Male, "");                       // nameless
    add(27, 2, {}, Gender::Male, "");                       // nameless
    add(28, 3, {}, Gender::Male, "ＺＨＡＯ　Ｌｉｕ");
    add(29, 4, {}, Gender::Male, "ZHAO Liu");
    add(20, 0, {}, Gender::Male, "张三", "010-62345678"); // a later record repeating a number is no member

    const std::vector<DuplicateGroup> groups = findDuplicateGroups(store);
    ASSERT_EQ(groups.size(), 3u);

    EXPECT_EQ(groups[0].normalName, QStringLiteral("张三"));
    ASSERT_EQ(groups[0].members.size(), 3u);
    EXPECT_TRUE(groups[0].sharesContact());
    std::vector<std::tuple<int, QString, bool, QList<int>>> got;
    for (const DuplicateMember &m : groups[0].members)
        got.emplace_back(m.number, m.name, m.sharesContact, m.path);
    const std::vector<std::tuple<int, QString, bool, QList<int>>> expected = {
        {20, QStringLiteral("张三"), true, {1, 10, 20}},
        {21, QStringLiteral("张 三"), true, {1, 11, 21}},
        {23, QStringLiteral("张三"), false, {1, 11, 23}},
    };
    EXPECT_EQ(got, expected);

    EXPECT_EQ(groups[1].normalName, QStringLiteral("李四"));
    ASSERT_EQ(groups[1].members.size(), 2u);
    EXPECT_TRUE(groups[1].members[0].sharesContact);
    EXPECT_TRUE(groups[1].members[1].sharesContact);

    EXPECT_EQ(groups[2].normalName, QStringLiteral("ZHAOLiu"));
    EXPECT_FALSE(groups[2].sharesContact());
    EXPECT_EQ(groups[2].members[0].path, (QList<int>{28}));

    EXPECT_TRUE(findDuplicateGroups(store, false)[0].members[0].path.isEmpty());
}
