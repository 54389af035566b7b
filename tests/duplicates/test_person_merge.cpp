#include "StoreFixture.h"

#include "customer/CustomerData.h"
#include "duplicates/PersonMerge.h"
#include "events/EventEntry.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <map>

using namespace yw;
using namespace yw::duplicates;

namespace
{

EventEntry event(const char *subject)
{
    return {QString::fromUtf8(subject),     QStringLiteral("内容"), {},
            QStringLiteral("2024年3月7日"), QStringLiteral("1"),    QStringLiteral("0"),
            EventStatus::Pending,           QStringLiteral("假")};
}

customer::ProductEntry product(const char *name)
{
    customer::ProductEntry p;
    p.name = QString::fromUtf8(name);
    p.unit = QStringLiteral("箱");
    return p;
}

customer::OrderEntry order(const char *title)
{
    customer::OrderEntry o;
    o.number = QStringLiteral("1");
    o.title = QString::fromUtf8(title);
    o.date = QStringLiteral("2024年5月1日");
    return o;
}

// The tree: "我" (1, top 1) lists the groups 10 同学, 11 同事, 12 朋友, 13 家人. 张三 is kept three times: 20 (the
// survivor) under 10, 11 and 12; 21 under 11 (which lists both), 13 and at top level 2; 23 at top level 4. Group
// 40 is at top level 3, person 41 at 5. 20 lists its child 30; 21 lists 31 and 30.
class PersonMergeTest : public StoreFixture
{
protected:
    TreeStore tree{store};
    PersonMerge merger{store};

    void SetUp() override
    {
        createOpen();
        add(1, 1, {10, 11, 12, 13}, Gender::Male, {});
        add(10, 0, {20, 22}, Gender::Group, {});
        add(11, 0, {21, 20, 22}, Gender::Group, {});
        add(12, 0, {22, 20}, Gender::Group, {});
        add(13, 0, {21}, Gender::Group, {});
        add(20, 0, {30}, Gender::Male,
            {{F::姓名, "张三"},
             {F::个人电话, "13800138000"},
             {F::单位名称, "甲公司"},
             {F::出生日, "1990年1月1日"},
             {F::一般备注, "老同学"},
             {F::客户类别, "13"},
             {F::图片资料, "⊙a.jpg◎"}});
        set(20, F::生日准确, true);
        set(20, F::当前事务, events::encodeList({event("聚会")}));
        set(20, F::需求商品, customer::encodeProducts({product("纸")}));
        add(21, 2, {31, 30}, Gender::Male,
            {{F::姓名, "张 三"},
             {F::个人电话, "+86 13800138000"},
             {F::单位名称, "乙公司"},
             {F::职位, "经理"},
             {F::出生日, "1991年2月2日"},
             {F::一般备注, "老同学\n"},
             {F::个人备注, "喜欢茶"},
             {F::客户类别, "25"},
             {F::图片资料, "⊙a.jpg◎⊙b.jpg◎"}});
        set(21, F::显示农历, true);
        set(21, F::当前事务, events::encodeList({event("聚会"), event("生日")}));
        set(21, F::需求商品, customer::encodeProducts({product("笔")}));
        set(21, F::未结订单, customer::encodeOrders({order("订单一")}));
        set(21, F::头像, QByteArray("\x89PNG\0\x01", 6));
        add(22, 0, {}, Gender::Female, {{F::姓名, "李四"}});
        add(23, 4, {}, Gender::Male,
            {{F::姓名, "张三"}, {F::一般备注, "在上海认识"}, {F::文字资料, "⊙c.doc◎"}, {F::历史事务, "婚礼■■■■■■■■◎"}});
        add(30, 0, {}, Gender::Female, {{F::姓名, "张小三"}});
        add(31, 0, {}, Gender::Male, {{F::姓名, "张小四"}});
        add(40, 3, {}, Gender::Group, {});
        add(41, 5, {}, Gender::Male, {{F::姓名, "王五"}});
    }
    void add(int number, int top, std::vector<int> children, const QString &gender,
             std::initializer_list<std::pair<FieldId, const char *>> values)
    {
        ASSERT_TRUE(tree.addRecord(number, QStringLiteral("项%1").arg(number), gender, top));
        ASSERT_TRUE(tree.writeChildren(number, childlist::encode(children)));
        for (const auto &[field, value] : values)
            set(number, field, QString::fromUtf8(value));
    }
    void set(int number, FieldId field, const QVariant &value)
    {
        ASSERT_TRUE(store.findRecord(number));
        ASSERT_TRUE(store.write(field, value));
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
    QVariant value(int number, FieldId field)
    {
        EXPECT_TRUE(store.findRecord(number));
        return store.read(field);
    }
    // Every record by number, and how many there are.
    std::pair<std::map<int, PersonRecord>, int> snapshot()
    {
        std::map<int, PersonRecord> records;
        for (store.goFirst(); !store.isPastLast(); store.skip()) {
            const auto r = store.readRecord();
            EXPECT_TRUE(r);
            records.emplace(r->integer(F::项目编号), *r);
        }
        return {records, store.recordCount()};
    }
    MergeRequest request() const { return {20, {21, 23}, {{F::单位名称, 21}, {F::出生日, 21}}}; }
};

} // namespace

TEST_F(PersonMergeTest, TheSurvivorTakesEveryTreePlaceAndTheJoinedLists)
{
    const int nextNumber = tree.allocateItemNumber();
    const MergeOutcome outcome = merger.merge(request());
    ASSERT_EQ(outcome.status, MergeStatus::Done);

    // Listed wherever the others were, at their place, once per parent.
    EXPECT_EQ(children(10), (std::vector<int>{20, 22}));
    EXPECT_EQ(children(11), (std::vector<int>{20, 22})); // listed both: 21's place is the survivor's now
    EXPECT_EQ(children(12), (std::vector<int>{22, 20}));
    EXPECT_EQ(children(13), (std::vector<int>{20}));
    EXPECT_EQ(children(20), (std::vector<int>{30, 31}));
    // 21's top-level position went to the survivor; 23's closed, 41 moved down.
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 20, 40, 41}));
    EXPECT_EQ(value(20, F::顶层位置号).toInt(), 2);
    EXPECT_EQ(value(41, F::顶层位置号).toInt(), 4);
    EXPECT_FALSE(tree.record(21));
    EXPECT_FALSE(tree.record(23));
    EXPECT_EQ(store.recordCount(), 11);
    EXPECT_EQ(tree.allocateItemNumber(), nextNumber); // numbers are not given back

    // Chosen: the work unit and the whole birthday from 21; the rest stays the survivor's.
    EXPECT_EQ(value(20, F::单位名称).toString(), QStringLiteral("乙公司"));
    EXPECT_EQ(value(20, F::出生日).toString(), QStringLiteral("1991年2月2日"));
    EXPECT_EQ(value(20, F::生日准确).toBool(), false);
    EXPECT_EQ(value(20, F::显示农历).toBool(), true);
    EXPECT_EQ(value(20, F::姓名).toString(), QStringLiteral("张三"));
    EXPECT_EQ(value(20, F::职位).toString(), QString());
    EXPECT_EQ(value(20, F::个人电话).toString(), QStringLiteral("13800138000"));
    EXPECT_EQ(value(20, F::头像).toByteArray(), QByteArray());

    // Joined: distinct notes on lines of their own, distinct entries of every list.
    EXPECT_EQ(value(20, F::一般备注).toString(), QStringLiteral("老同学\n在上海认识"));
    EXPECT_EQ(value(20, F::个人备注).toString(), QStringLiteral("喜欢茶"));
    EXPECT_EQ(events::decodeList(value(20, F::当前事务).toString()), (QList<EventEntry>{event("聚会"), event("生日")}));
    EXPECT_EQ(value(20, F::历史事务).toString(), QStringLiteral("婚礼■■■■■■■■◎"));
    EXPECT_EQ(customer::decodeProducts(value(20, F::需求商品).toString()),
              (QList<customer::ProductEntry>{product("纸"), product("笔")}));
    EXPECT_EQ(customer::decodeOrders(value(20, F::未结订单).toString()),
              (QList<customer::OrderEntry>{order("订单一")}));
    EXPECT_EQ(value(20, F::图片资料).toString(), QStringLiteral("⊙a.jpg◎⊙b.jpg◎"));
    EXPECT_EQ(value(20, F::文字资料).toString(), QStringLiteral("⊙c.doc◎"));
    EXPECT_EQ(value(20, F::客户类别).toString(), QStringLiteral("1325"));
}

TEST_F(PersonMergeTest, ConflictsListTheChosenFieldsThatDiffer)
{
    std::vector<QString> fields;
    for (const FieldConflict &c : merger.conflicts(20, {21}))
        fields.push_back(c.field.name());
    // Notes and lists are joined and never offered; the phones differ only in their written form.
    EXPECT_EQ(fields, (std::vector<QString>{F::项目名称, F::生日准确, F::显示农历, F::头像, F::姓名, F::出生日,
                                            F::个人电话, F::单位名称, F::职位}));
}

TEST_F(PersonMergeTest, UndoPutsBackEveryRecordByteForByte)
{
    const auto before = snapshot();
    const auto order = [&] {
        std::vector<int> numbers;
        for (store.goFirst(); !store.isPastLast(); store.skip())
            numbers.push_back(store.read(F::项目编号).toInt());
        return numbers;
    };
    const std::vector<int> recordOrder = order();
    MergeOutcome outcome = merger.merge(request());
    ASSERT_EQ(outcome.status, MergeStatus::Done);
    ASSERT_NE(snapshot(), before);
    ASSERT_EQ(merger.undo(outcome.undo), UndoStatus::Done);
    const auto after = snapshot();
    EXPECT_EQ(after.second, before.second);
    ASSERT_EQ(after.first.size(), before.first.size());
    for (const auto &[number, record] : before.first) {
        ASSERT_TRUE(after.first.count(number)) << number;
        for (int i = 0; i < PersonRecord::FieldCount; ++i) {
            const QVariant &was = record.value(i);
            const QVariant &is = after.first.at(number).value(i);
            EXPECT_EQ(is.typeId(), was.typeId()) << number << " " << FieldId{i}.name().toStdString();
            EXPECT_EQ(is, was) << number << " " << FieldId{i}.name().toStdString();
        }
    }
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 21, 40, 23, 41}));
    // Every record in its place in the record order, the removed ones included.
    EXPECT_EQ(order(), recordOrder);
    // A second undo finds the file changed (by the first one) and does nothing.
    EXPECT_EQ(merger.undo(outcome.undo), UndoStatus::FileChanged);
    EXPECT_EQ(snapshot(), after);
}

TEST_F(PersonMergeTest, NoUndoOnceTheFileWasWrittenAfterTheMerge)
{
    const MergeOutcome outcome = merger.merge(request());
    ASSERT_EQ(outcome.status, MergeStatus::Done);
    set(22, F::职位, QStringLiteral("老师"));
    const auto now = snapshot();
    EXPECT_EQ(merger.undo(outcome.undo), UndoStatus::FileChanged);
    EXPECT_EQ(snapshot(), now);
    EXPECT_EQ(merger.undo(MergeUndo{}), UndoStatus::Nothing);
}

TEST_F(PersonMergeTest, RefusedMergesChangeNothing)
{
    const auto before = snapshot();
    struct Case {
        const char *label;
        MergeRequest request;
        MergeStatus expected;
    };
    const Case cases[] = {
        {"no other", {20, {}, {}}, MergeStatus::Invalid},
        {"survivor among the others", {20, {21, 20}, {}}, MergeStatus::Invalid},
        {"a person named twice", {20, {21, 21}, {}}, MergeStatus::Invalid},
        {"a missing person", {20, {21, 99}, {}}, MergeStatus::Missing},
        {"a group", {20, {10}, {}}, MergeStatus::Group},
        {"a group as survivor", {40, {21}, {}}, MergeStatus::Group},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(merger.merge(c.request).status, c.expected);
        EXPECT_EQ(snapshot(), before);
    }
    ASSERT_TRUE(tree.cutChild(13, 21));
    const auto cut = snapshot();
    EXPECT_EQ(merger.merge(request()).status, MergeStatus::CutPending);
    EXPECT_EQ(snapshot(), cut);
}

TEST_F(PersonMergeTest, ASurvivorListedUnderAnOtherStaysReachable)
{
    // 23 lists the survivor; the survivor lists 21. Neither link may become a link of the survivor to itself.
    ASSERT_TRUE(tree.writeChildren(23, childlist::encode({20})));
    ASSERT_TRUE(tree.writeChildren(20, childlist::encode({21, 30})));
    ASSERT_EQ(merger.merge(request()).status, MergeStatus::Done);
    EXPECT_EQ(children(20), (std::vector<int>{30, 31}));
    EXPECT_EQ(topLevel(), (std::vector<int>{1, 20, 40, 41}));
    EXPECT_EQ(children(11), (std::vector<int>{20, 22}));
}
