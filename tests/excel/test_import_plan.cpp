// The plan of an import: how each incoming person is classified, what an update writes in each mode, and the one
// transaction that writes the choices (logic only, no widgets).
#include "StoreFixture.h"

#include "excel/ImportPlan.h"
#include "excel/ImportPlanModel.h"
#include "tree/ChildList.h"
#include "tree/TreeStore.h"

#include <atomic>

using namespace yw;
using namespace yw::importplan;
using matching::FieldChange;
using matching::MatchKind;

namespace
{

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

using Values = std::vector<std::pair<FieldId, QVariant>>;

excelimport::ImportRow row(const char *name, const QString &gender, const Values &fields = {},
                           const QString &birthday = {}, bool exact = false)
{
    excelimport::ImportRow r;
    r.name = u(name);
    r.gender = gender;
    r.birthday = birthday;
    r.birthdayExact = exact;
    for (const auto &[field, value] : fields) {
        if (field == F::头像)
            r.portrait = value.toByteArray();
        else
            r.fields.emplace_back(field.name(), value.toString());
    }
    return r;
}

// The writes as (field, value) pairs, for comparing with a table.
Values pairsOf(const std::vector<FieldChange> &changes)
{
    Values out;
    for (const FieldChange &c : changes)
        out.emplace_back(c.field, c.incoming);
    return out;
}

std::string describe(const Values &values)
{
    QStringList out;
    for (const auto &[field, value] : values)
        out << field.name() + u'=' + value.toString();
    return out.join(QStringLiteral(", ")).toStdString();
}

// 我 (1, top 1) lists the group 同学 (2), 王五 (12) and the group 赵六 (14); 同学 lists 张三 (10) and 王五 (13);
// 李四 (11) is at top 2. 张三 has a child 小张 (30), events, an evaluation and related files. Number 60 was given
// out once and its person removed since.
class ImportPlanTest : public StoreFixture
{
protected:
    TreeStore tree{store};

    void SetUp() override
    {
        createOpen();
        add(1, 1, {2, 12, 14}, Gender::Male, {{F::姓名, u("我")}});
        add(2, 0, {10, 13}, Gender::Group, {});
        add(10, 0, {30}, Gender::Male,
            {{F::姓名, u("张三")},
             {F::个人电话, u("13800000001")},
             {F::个人电邮, u("zhang@example.com")},
             {F::单位名称, u("甲公司")},
             {F::一般备注, u("老同学")},
             {F::出生日, u("1990年1月1日")},
             {F::生日准确, true},
             {F::关系级别, 3},
             {F::当前事务, u("聚会■内容■◎")},
             {F::文字资料, u("⊙简历.doc◎")}});
        add(30, 0, {}, Gender::Male, {{F::姓名, u("小张")}});
        add(11, 2, {}, Gender::Female, {{F::姓名, u("李四")}, {F::个人电话, u("13900000002")}});
        add(12, 0, {}, Gender::Male, {{F::姓名, u("王五")}, {F::个人电话, u("13700000003")}});
        add(13, 0, {}, Gender::Unknown, {{F::姓名, u("王 五")}, {F::个人电话, u("13700000004")}});
        add(14, 0, {}, Gender::Group, {{F::姓名, u("赵六")}});
        ASSERT_TRUE(tree.raiseHighestNumber(60));
    }

    void add(int number, int top, const std::vector<int> &children, const QString &gender, const Values &values)
    {
        ASSERT_TRUE(tree.addRecord(number, u("项目%1").arg(number), gender, top));
        ASSERT_TRUE(tree.writeChildren(number, childlist::encode(children)));
        ASSERT_TRUE(store.findRecord(number));
        std::vector<std::pair<QString, QVariant>> named;
        for (const auto &[field, value] : values)
            named.emplace_back(field.name(), value);
        if (!named.empty()) {
            ASSERT_TRUE(store.write(named));
        }
    }

    PersonRecord recordOf(int number)
    {
        store.goFirst();
        EXPECT_TRUE(store.find(F::项目编号, number)) << number;
        return store.readRecord().value_or(PersonRecord());
    }

    std::vector<PersonRecord> everyRecord()
    {
        std::vector<PersonRecord> records;
        for (int i = 1; i <= store.recordCount(); ++i) {
            EXPECT_TRUE(store.goTo(i));
            records.push_back(store.readRecord().value_or(PersonRecord()));
        }
        return records;
    }

    // 张三 with his phone written otherwise, a second phone, another unit and a note; 李四 with another phone; 王五
    // with nothing but a gender; 赵六, whose namesake is a group; 孙七, whom nobody knows.
    static std::vector<excelimport::ImportRow> fiveRows()
    {
        return {row("张三", Gender::Male,
                    {{F::个人电话, u("+86 138 0000 0001")},
                     {F::个人电话2, u("13811111111")},
                     {F::单位名称, u("乙公司")},
                     {F::一般备注, u("换了工作")}}),
                row("李四", Gender::Female, {{F::个人电话, u("13900000009")}}),
                row("王五", Gender::Male, {{F::单位名称, u("丙公司")}}), row("赵六", Gender::Unknown),
                row("孙七", Gender::Unknown, {{F::个人电话, u("13600000006")}})};
    }

    Plan built(std::vector<excelimport::ImportRow> rows)
    {
        Plan plan;
        EXPECT_EQ(plan.build(store, std::move(rows)), Plan::BuildStatus::Ready) << plan.error().toStdString();
        return plan;
    }
};

} // namespace

// New, matching and possible persons, their candidates, and the usual choices: add the new, update the matching
// (empty fields only), add the possible. A group is never a candidate.
TEST_F(ImportPlanTest, ClassifiesEveryPersonAndChoosesTheUsualDefaults)
{
    Plan plan = built(fiveRows());
    ASSERT_EQ(plan.size(), 5);
    EXPECT_EQ(plan.group(MatchKind::New), (std::vector<int>{3, 4}));
    EXPECT_EQ(plan.group(MatchKind::Match), (std::vector<int>{0}));
    EXPECT_EQ(plan.group(MatchKind::Possible), (std::vector<int>{1, 2}));

    const Entry &zhang = plan.entry(0);
    ASSERT_EQ(zhang.candidates.size(), 1u);
    EXPECT_EQ(zhang.candidates[0].number, 10);
    EXPECT_EQ(zhang.candidates[0].description, u("编号10：13800000001，zhang@example.com，甲公司"));
    EXPECT_EQ(zhang.action, Action::Update);
    EXPECT_EQ(zhang.mode, UpdateMode::FillEmpty);
    EXPECT_EQ(zhang.target, 0);

    EXPECT_EQ(plan.entry(1).action, Action::Add);
    EXPECT_EQ(plan.entry(1).target, 0); // one namesake: ready for an update if the user wants one
    const Entry &wang = plan.entry(2);
    ASSERT_EQ(wang.candidates.size(), 2u);
    EXPECT_EQ(wang.candidates[0].number, 12);
    EXPECT_EQ(wang.candidates[1].number, 13);
    EXPECT_EQ(wang.action, Action::Add);
    EXPECT_EQ(wang.target, -1); // two namesakes: the user picks
    EXPECT_TRUE(plan.entry(3).candidates.empty());

    // Only the second phone fills an empty field of 张三; his other differences stay as stored.
    EXPECT_EQ(pairsOf(plan.writesOf(0)), (Values{{F::个人电话2, u("13811111111")}}));
    EXPECT_EQ(plan.differencesOf(0).size(), 4u);
    excelimport::ImportCounts counts = plan.planned();
    EXPECT_EQ(counts.added, 4);
    EXPECT_EQ(counts.updated, 1);
    EXPECT_EQ(counts.skipped, 0);

    // A new person has nobody to update; an update of several namesakes waits for the user's pick.
    EXPECT_FALSE(plan.setAction(3, Action::Update));
    plan.setGroupAction(MatchKind::Possible, Action::Update);
    EXPECT_EQ(plan.entry(1).action, Action::Update);
    EXPECT_EQ(plan.unresolvedCount(), 1);
    EXPECT_EQ(plan.firstUnresolved(), 2);
    EXPECT_FALSE(plan.setTarget(2, 2));
    EXPECT_TRUE(plan.setTarget(2, 1));
    EXPECT_EQ(plan.unresolvedCount(), 0);
    plan.setGroupMode(MatchKind::Possible, UpdateMode::IncomingWins);
    EXPECT_EQ(pairsOf(plan.writesOf(1)), (Values{{F::个人电话, u("13900000009")}}));
    // 王五 (13) has an unknown gender and no unit: both are filled.
    EXPECT_EQ(pairsOf(plan.writesOf(2)), (Values{{F::性别, Gender::Male}, {F::单位名称, u("丙公司")}}));
    plan.setGroupAction(MatchKind::New, Action::Skip);
    counts = plan.planned();
    EXPECT_EQ(counts.added, 0);
    EXPECT_EQ(counts.updated, 3);
    EXPECT_EQ(counts.skipped, 2);
}

// What an update writes, field by field, in each mode.
TEST(ImportUpdateRules, WhatAnUpdateWritesInEachMode)
{
    PersonRecord stored;
    stored.setValue(F::姓名, u("张三"));
    stored.setValue(F::性别, Gender::Female);
    stored.setValue(F::个人电话, u("13800000001"));
    stored.setValue(F::一般备注, u("老同学\n爱打球"));
    stored.setValue(F::出生日, u("1990年1月1日"));
    stored.setValue(F::生日准确, true);
    stored.setValue(F::头像, QByteArray("old picture"));
    PersonRecord unknown = stored;
    unknown.setValue(F::性别, Gender::Unknown);
    unknown.setValue(F::生日准确, false);
    unknown.setValue(F::头像, QByteArray());
    PersonRecord noBirthday = stored;
    noBirthday.setValue(F::出生日, QString());
    noBirthday.setValue(F::生日准确, false);

    struct Case {
        const char *label;
        const PersonRecord &stored;
        excelimport::ImportRow row;
        Values fillEmpty;
        Values incomingWins;
    };
    const Case cases[] = {
        {"an empty field is filled in both modes",
         stored,
         row("张三", Gender::Unknown, {{F::QQ号, u("12345")}}),
         {{F::QQ号, u("12345")}},
         {{F::QQ号, u("12345")}}},
        {"a stored value is replaced only when the file wins",
         stored,
         row("张三", Gender::Unknown, {{F::个人电话, u("13900000009")}}),
         {},
         {{F::个人电话, u("13900000009")}}},
        {"an empty cell never clears a value",
         stored,
         row("张三", Gender::Unknown, {{F::个人电话, QString()}}),
         {},
         {}},
        {"the same value changes nothing",
         stored,
         row("张三", Gender::Female, {{F::个人电话, u("13800000001")}}),
         {},
         {}},
        {"an unknown gender supplies nothing", stored, row("张三", Gender::Unknown), {}, {}},
        {"another gender wins only when the file wins",
         stored,
         row("张三", Gender::Male),
         {},
         {{F::性别, Gender::Male}}},
        {"an unknown stored gender counts as empty",
         unknown,
         row("张三", Gender::Male),
         {{F::性别, Gender::Male}},
         {{F::性别, Gender::Male}}},
        {"the name is never changed", stored, row("张 三", Gender::Unknown, {{F::姓名, u("张 三")}}), {}, {}},
        {"a note is never overwritten: the new text follows",
         stored,
         row("张三", Gender::Unknown, {{F::一般备注, u("换了工作")}}),
         {},
         {{F::一般备注, u("老同学\n爱打球\n换了工作")}}},
        {"a note that already holds the text changes nothing",
         stored,
         row("张三", Gender::Unknown, {{F::一般备注, u("爱打球")}}),
         {},
         {}},
        {"another birthday, not exact: both go together",
         stored,
         row("张三", Gender::Unknown, {}, u("1991年2月2日"), false),
         {},
         {{F::生日准确, false}, {F::出生日, u("1991年2月2日")}}},
        {"the same birthday now exact",
         unknown,
         row("张三", Gender::Unknown, {}, u("1990年1月1日"), true),
         {{F::生日准确, true}},
         {{F::生日准确, true}}},
        {"the same birthday not known exact keeps the mark",
         stored,
         row("张三", Gender::Unknown, {}, u("1990年1月1日"), false),
         {},
         {}},
        {"a missing birthday is filled with its mark",
         noBirthday,
         row("张三", Gender::Unknown, {}, u("1991年2月2日"), true),
         {{F::生日准确, true}, {F::出生日, u("1991年2月2日")}},
         {{F::生日准确, true}, {F::出生日, u("1991年2月2日")}}},
        {"a picture fills an empty one",
         unknown,
         row("张三", Gender::Unknown, {{F::头像, QByteArray("new")}}),
         {{F::头像, QByteArray("new")}},
         {{F::头像, QByteArray("new")}}},
        {"a picture replaces another only when the file wins",
         stored,
         row("张三", Gender::Unknown, {{F::头像, QByteArray("new")}}),
         {},
         {{F::头像, QByteArray("new")}}},
        {"fields no import touches are left out",
         stored,
         row("张三", Gender::Unknown, {{F::关系级别, u("5")}, {F::当前事务, u("x■◎")}, {F::项目名称, u("x")}}),
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<FieldChange> changes = differences(c.stored, c.row);
        const Values fill = pairsOf(writesOf(changes, UpdateMode::FillEmpty));
        const Values wins = pairsOf(writesOf(changes, UpdateMode::IncomingWins));
        EXPECT_EQ(fill, c.fillEmpty) << describe(fill);
        EXPECT_EQ(wins, c.incomingWins) << describe(wins);
    }
}

// Every choice in one transaction: the new person under the parent with a number never given before, the updated
// persons in their places with their children, events, evaluation and files as they were, the skipped not at all.
TEST_F(ImportPlanTest, ApplyWritesEveryChoiceInOneTransaction)
{
    Plan plan = built(fiveRows());
    plan.setAction(1, Action::Update); // 李四: nothing empty to fill
    plan.setAction(2, Action::Update);
    plan.setTarget(2, 1); // 王五 13
    plan.setMode(2, UpdateMode::IncomingWins);
    plan.setAction(4, Action::Skip); // 孙七
    const PersonRecord zhangBefore = recordOf(10);
    const int recordsBefore = store.recordCount();
    std::vector<std::pair<int, int>> heard;

    const Outcome outcome = apply(store, plan, 2, [&](int done, int total) { heard.emplace_back(done, total); });
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.counts.added, 1);
    EXPECT_EQ(outcome.counts.updated, 2);
    EXPECT_EQ(outcome.counts.unchanged, 1);
    EXPECT_EQ(outcome.counts.skipped, 1);
    ASSERT_EQ(outcome.added.size(), 1u);
    EXPECT_EQ(outcome.added[0].number, 61); // after the highest number ever given, not after the largest in use
    EXPECT_EQ(outcome.added[0].name, u("赵六"));
    EXPECT_EQ(outcome.updated, (std::vector<int>{10, 13}));
    EXPECT_EQ(outcome.genders, (std::vector<std::pair<int, QString>>{{13, Gender::Male}}));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), std::make_pair(4, 4)); // three updates and one new person

    EXPECT_EQ(store.recordCount(), recordsBefore + 1);
    EXPECT_EQ(childlist::decode(recordOf(2).bytes(F::子项编号数据)), (std::vector<int>{10, 13, 61}));
    EXPECT_EQ(childlist::decode(recordOf(1).bytes(F::子项编号数据)), (std::vector<int>{2, 12, 14}));
    EXPECT_EQ(recordOf(61).text(F::性别), Gender::Unknown);

    // 张三: only the empty second phone was written.
    PersonRecord expected = zhangBefore;
    expected.setValue(F::个人电话2, u("13811111111"));
    EXPECT_EQ(recordOf(10), expected);
    EXPECT_EQ(childlist::decode(recordOf(10).bytes(F::子项编号数据)), std::vector<int>{30});
    // 王五 13 took the file's values; 李四 had nothing empty to fill.
    EXPECT_EQ(recordOf(13).text(F::单位名称), u("丙公司"));
    EXPECT_EQ(recordOf(13).text(F::性别), Gender::Male);
    EXPECT_EQ(recordOf(13).text(F::姓名), u("王 五"));
    EXPECT_EQ(recordOf(11).text(F::个人电话), u("13900000002"));
    EXPECT_EQ(recordOf(11).integer(F::顶层位置号), 2);
    // Nobody was added for the skipped 孙七.
    for (const PersonRecord &r : everyRecord())
        EXPECT_NE(r.text(F::项目名称), u("孙七"));
}

// Two rows of the file for one person: each fills what the other left empty, and both count.
TEST_F(ImportPlanTest, TwoRowsForOnePersonBothCount)
{
    Plan plan = built({row("张三", Gender::Unknown, {{F::个人电话, u("13800000001")}, {F::QQ号, u("111")}}),
                       row("张三", Gender::Unknown, {{F::个人电邮, u("ZHANG@example.com")}, {F::QQ号, u("222")}})});
    ASSERT_EQ(plan.group(MatchKind::Match).size(), 2u);
    const Outcome outcome = apply(store, plan, std::nullopt);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.counts.updated, 1);
    EXPECT_EQ(outcome.counts.unchanged, 1); // the second QQ found the field filled
    EXPECT_EQ(recordOf(10).text(F::QQ号), u("111"));
    EXPECT_EQ(recordOf(10).text(F::个人电邮), u("zhang@example.com"));
}

// A failure at any point, or a cancel, leaves every record as it was and hands out no number.
TEST_F(ImportPlanTest, AFailureOrACancelLeavesTheFileAsItWas)
{
    struct Case {
        const char *label;
        std::function<void(Plan &)> arrange;
        std::optional<int> parent;
        bool cancel;
        const char *error;
    };
    const Case cases[] = {
        // 张三 and 李四 are updated before the failure is met: their updates go too.
        {"the last person to update was removed after the preview",
         [&](Plan &plan) {
             plan.setAction(2, Action::Update);
             plan.setTarget(2, 1);
             ASSERT_TRUE(store.findRecord(13));
             ASSERT_TRUE(store.write(F::项目编号, 99));
         },
         2, false, "编号13"},
        {"the parent is gone", [](Plan &) {}, 77, false, "找不到"},
        {"an update still waits for its person", [](Plan &plan) { plan.setAction(2, Action::Update); }, 2, false,
         "选定"},
        {"the user cancelled", [](Plan &) {}, 2, true, "取消"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Plan plan = built(fiveRows());
        plan.setAction(1, Action::Update);
        plan.setMode(1, UpdateMode::IncomingWins);
        c.arrange(plan);
        const std::vector<PersonRecord> before = everyRecord();
        const int highest = tree.highestNumber();
        std::atomic<bool> cancel = c.cancel;
        const Outcome outcome = apply(store, plan, c.parent, {}, &cancel);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.cancelled, c.cancel);
        EXPECT_TRUE(outcome.error.contains(u(c.error))) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.added.empty());
        EXPECT_EQ(everyRecord(), before);
        EXPECT_EQ(tree.highestNumber(), highest);
        // The next import still works.
        if (store.findRecord(99)) {
            ASSERT_TRUE(store.write(F::项目编号, 13));
        }
    }
    Plan plan = built(fiveRows());
    EXPECT_TRUE(apply(store, plan, 2).ok);
}

// A name shared by many lists the first few of them only, so that memory stays bounded.
TEST_F(ImportPlanTest, ANameSharedByManyListsAFew)
{
    {
        StoreTransaction tx(store);
        for (int i = 0; i < MaxCandidates + 5; ++i)
            add(100 + i, 0, {}, Gender::Female, {{F::姓名, u("刘洋")}, {F::个人电话, u("1350000%1").arg(1000 + i)}});
        ASSERT_TRUE(tx.commit());
    }
    Plan plan = built({row("刘洋", Gender::Female)});
    const Entry &entry = plan.entry(0);
    EXPECT_EQ(entry.kind, MatchKind::Possible);
    EXPECT_EQ(int(entry.candidates.size()), MaxCandidates);
    EXPECT_EQ(entry.moreCandidates, 5);
    EXPECT_EQ(entry.candidates.front().number, 100);
    EXPECT_EQ(entry.target, -1);
}

// A cancel while comparing ends the build with nothing planned.
TEST_F(ImportPlanTest, ACancelledBuildPlansNothing)
{
    std::atomic<bool> cancel = true;
    Plan plan;
    EXPECT_EQ(plan.build(store, fiveRows(), {}, &cancel), Plan::BuildStatus::Cancelled);
}

// The table of one group, as the preview shows it, edited through its choice columns.
TEST_F(ImportPlanTest, TheModelShowsAndChangesTheChoices)
{
    Plan plan = built(fiveRows());
    ImportPlanModel matching(plan, MatchKind::Match);
    ImportPlanModel fresh(plan, MatchKind::New);
    ASSERT_EQ(matching.rowCount(), 1);
    ASSERT_EQ(fresh.rowCount(), 2);
    auto text = [](const ImportPlanModel &m, int row, int column) { return m.index(row, column).data().toString(); };

    EXPECT_EQ(text(matching, 0, ImportPlanModel::NumberColumn), u("1"));
    EXPECT_EQ(text(matching, 0, ImportPlanModel::NameColumn), u("张三"));
    EXPECT_EQ(text(matching, 0, ImportPlanModel::ActionColumn), u("更新已有人员"));
    EXPECT_EQ(text(matching, 0, ImportPlanModel::ModeColumn), u("只填空白字段"));
    EXPECT_EQ(text(matching, 0, ImportPlanModel::TargetColumn), u("编号10：13800000001，zhang@example.com，甲公司"));
    EXPECT_EQ(text(matching, 0, ImportPlanModel::WritesColumn), u("个人电话2"));
    EXPECT_TRUE(text(matching, 0, ImportPlanModel::ContentColumn).contains(u("单位名称：甲公司 → 乙公司")));
    EXPECT_TRUE(matching.details(0).contains(u("单位名称：甲公司 → 乙公司（保留原值）")));
    EXPECT_TRUE(matching.details(0).contains(u("一般备注：老同学 → 换了工作（保留原值）")));

    // The file's values win: the note is joined, never replaced.
    const QModelIndex mode = matching.index(0, ImportPlanModel::ModeColumn);
    EXPECT_TRUE(matching.flags(mode) & Qt::ItemIsEditable);
    EXPECT_EQ(mode.data(ImportPlanModel::ChoicesRole).toStringList(), ImportPlanModel::modeTexts());
    EXPECT_TRUE(matching.setData(mode, 1));
    EXPECT_EQ(plan.entry(0).mode, UpdateMode::IncomingWins);
    EXPECT_EQ(text(matching, 0, ImportPlanModel::WritesColumn), u("个人电话、个人电话2、一般备注、单位名称"));
    EXPECT_TRUE(matching.details(0).contains(u("一般备注：老同学 → 换了工作（导入的文字接在原有内容之后）")));

    // Skipping: the mode is no longer a choice.
    EXPECT_TRUE(matching.setData(matching.index(0, ImportPlanModel::ActionColumn), 2));
    EXPECT_EQ(plan.entry(0).action, Action::Skip);
    EXPECT_FALSE(matching.flags(mode) & Qt::ItemIsEditable);
    EXPECT_FALSE(matching.setData(mode, 0));
    EXPECT_EQ(text(matching, 0, ImportPlanModel::WritesColumn), u("—"));

    // A new person offers only adding and skipping.
    const QModelIndex action = fresh.index(1, ImportPlanModel::ActionColumn);
    EXPECT_EQ(action.data(ImportPlanModel::ChoicesRole).toStringList(), (QStringList{u("添加为新人员"), u("跳过")}));
    EXPECT_TRUE(fresh.setData(action, 1));
    EXPECT_EQ(plan.entry(4).action, Action::Skip);
    EXPECT_FALSE(fresh.setData(action, 2));
    EXPECT_EQ(text(fresh, 1, ImportPlanModel::ContentColumn), u("个人电话：13600000006"));
    EXPECT_EQ(fresh.entryAt(1), 4);
    EXPECT_EQ(fresh.rowOf(4), 1);
    EXPECT_EQ(fresh.rowOf(0), -1);
}
