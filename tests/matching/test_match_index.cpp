#include "StoreFixture.h"

#include "matching/MatchIndex.h"

using namespace yw;
using namespace yw::matching;

namespace
{

class MatchIndexTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        createOpen();
        add(1, "我", Gender::Male, {});
        add(2, "张三", Gender::Male, {{F::个人电话, "13800138000"}, {F::单位名称, "甲公司"}});
        add(3, "张 三", Gender::Male, {{F::家庭电话, "010-62345678"}});  // the same name, another phone
        add(4, "张四", Gender::Female, {{F::家庭电话, "010-62345678"}}); // family phone of 3
        add(5, "李四", Gender::Male, {{F::单位电邮2, "Li@Example.com"}});
        add(6, "张三", Gender::Group, {{F::个人电话, "13800138000"}}); // a group named like a person
        add(7, "", Gender::Male, {{F::个人电话, "13900139000"}});      // no name
        add(2, "张三", Gender::Male, {{F::个人电话, "13700137000"}});  // a repeated number: left out
    }
    void add(int number, const char *name, const QString &gender,
             std::initializer_list<std::pair<FieldId, const char *>> values)
    {
        PersonRecord r;
        r.setValue(F::项目编号, number);
        r.setValue(F::项目名称, QString::fromUtf8(name));
        r.setValue(F::姓名, QString::fromUtf8(name));
        r.setValue(F::性别, gender);
        for (const auto &[field, value] : values)
            r.setValue(field, QString::fromUtf8(value));
        ASSERT_TRUE(store.appendRecord(r));
    }
    static PersonRecord incoming(const char *name, std::initializer_list<std::pair<FieldId, const char *>> values)
    {
        PersonRecord r;
        r.setValue(F::姓名, QString::fromUtf8(name));
        for (const auto &[field, value] : values)
            r.setValue(field, QString::fromUtf8(value));
        return r;
    }
};

} // namespace

TEST_F(MatchIndexTest, ClassifiesAgainstTheFile)
{
    MatchIndex index;
    ASSERT_TRUE(index.build(store));
    EXPECT_EQ(index.size(), 5); // 1..5: the group, the nameless record and the repeated number are left out

    struct Case {
        const char *label;
        PersonRecord record;
        MatchKind kind;
        std::vector<int> matches;
        std::vector<int> possible;
    };
    const Case cases[] = {
        {"phone in another field", incoming("张三", {{F::单位电话, "+86 138 0013 8000"}}), MatchKind::Match, {2}, {3}},
        {"both by their phones",
         incoming("张三", {{F::个人电话, "13800138000"}, {F::个人电话2, "01062345678"}}),
         MatchKind::Match,
         {2, 3},
         {}},
        {"name only", incoming("张三", {{F::个人电话, "13600136000"}}), MatchKind::Possible, {}, {2, 3}},
        {"family phone under another name", incoming("张五", {{F::家庭电话, "01062345678"}}), MatchKind::New, {}, {}},
        {"address case", incoming("李四", {{F::个人电邮, "li@example.COM"}}), MatchKind::Match, {5}, {}},
        {"phone of the repeated number is not indexed",
         incoming("张三", {{F::个人电话, "13700137000"}}),
         MatchKind::Possible,
         {},
         {2, 3}},
        {"unknown name", incoming("王五", {{F::个人电话, "13800138000"}}), MatchKind::New, {}, {}},
        {"no name", incoming("", {{F::个人电话, "13900139000"}}), MatchKind::New, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Classification result = index.classify(c.record);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.matches, c.matches);
        EXPECT_EQ(result.possible, c.possible);
    }
    PersonRecord group = incoming("张三", {{F::个人电话, "13800138000"}});
    group.setValue(F::性别, Gender::Group);
    EXPECT_EQ(index.classify(group).kind, MatchKind::New);
}

TEST_F(MatchIndexTest, AMatchListsTheFieldsItWouldChange)
{
    MatchIndex index;
    ASSERT_TRUE(index.build(store));
    Incoming in{incoming("张三", {{F::个人电话, "13800138000"}, {F::单位名称, "乙公司"}, {F::职位, "经理"}}), {}};
    in.record.setValue(F::生日准确, true);
    const Classification result = index.classify(store, in);
    ASSERT_EQ(result.matches, std::vector<int>{2});
    ASSERT_EQ(result.changes.size(), 1u);
    // Every content field compared: the empty ones change nothing, the logical value counts, and "姓名" and
    // "个人电话" are equal.
    std::vector<std::pair<QString, std::pair<QVariant, QVariant>>> got;
    for (const FieldChange &change : result.changes[0])
        got.push_back({change.field.name(), {change.stored, change.incoming}});
    const std::vector<std::pair<QString, std::pair<QVariant, QVariant>>> expected = {
        {F::生日准确, {false, true}},
        {F::单位名称, {QStringLiteral("甲公司"), QStringLiteral("乙公司")}},
        {F::职位, {QString(), QStringLiteral("经理")}},
    };
    EXPECT_EQ(got, expected);

    // Only the fields a source supplies are compared.
    in.fields = {F::姓名, F::个人电话, F::职位};
    const Classification limited = index.classify(store, in);
    ASSERT_EQ(limited.changes.size(), 1u);
    ASSERT_EQ(limited.changes[0].size(), 1u);
    EXPECT_EQ(limited.changes[0][0].field, F::职位);
}

TEST_F(MatchIndexTest, PersonsAddedAfterTheBuildAreFound)
{
    MatchIndex index;
    ASSERT_TRUE(index.build(store));
    const PersonRecord newcomer = incoming("王五", {{F::个人电邮, "w@x.cn"}});
    EXPECT_EQ(index.classify(newcomer).kind, MatchKind::New);
    index.add(20, keysOf(newcomer));
    index.add(2, keysOf(newcomer)); // a number already indexed is not taken again
    const Classification result = index.classify(newcomer);
    EXPECT_EQ(result.kind, MatchKind::Match);
    EXPECT_EQ(result.matches, std::vector<int>{20});
}

TEST_F(MatchIndexTest, ValuesAreNeverSql)
{
    add(8, "x'); DROP TABLE 缘网簿; --", Gender::Male, {{F::个人电话, "13800138000'; --"}});
    MatchIndex index;
    ASSERT_TRUE(index.build(store));
    const Classification result =
        index.classify(incoming("x'); DROP TABLE 缘网簿; --", {{F::个人电话, "13800138000"}}));
    EXPECT_EQ(result.matches, std::vector<int>{8});
    EXPECT_EQ(store.recordCount(), 9);
}
