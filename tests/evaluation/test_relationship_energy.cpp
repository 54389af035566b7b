#include "LevelsByName.h"

#include "evaluation/RelationshipEnergy.h"
#include "store/PersonRecord.h"
#include "store/PersonStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace yw;
using yw::test::me;
using yw::test::person;

namespace
{

// A trustworthy, helpful person without debts or legal risk at the given closeness.
PersonLevels plain(const QString &authority, const QString &business, const QString &technical, const QString &social,
                   const QString &closeness = "亲密无间")
{
    return person({authority, business, technical, social, "守信", "有求必应", "零负债", "无违法风险", closeness});
}

const PersonLevels Nobody = plain("一般人员", "无商业收入", "无技", "弱势者");

RelationshipEnergy run(const MyLevels &mine, const std::vector<PersonLevels> &people)
{
    RelationshipEnergy energy(mine);
    for (const PersonLevels &p : people)
        energy.add(p);
    return energy;
}

TEST(RelationshipEnergy, OnlyCloseFullyEvaluatedPersonsCount)
{
    struct Case {
        const char *what;
        PersonLevels p;
        bool counted;
    };
    std::vector<Case> cases = {
        {"亲密无间", plain("一般人员", "无商业收入", "无技", "弱势者", "亲密无间"), true},
        {"亲朋好友", plain("一般人员", "无商业收入", "无技", "弱势者", "亲朋好友"), true},
        {"联系密切", plain("一般人员", "无商业收入", "无技", "弱势者", "联系密切"), true},
        {"互有来往", plain("一般人员", "无商业收入", "无技", "弱势者", "互有来往"), true},
        {"相互熟悉 is never counted", plain("国家级正职", "＞30万元/月", "超级", "人际领袖", "相互熟悉"), false},
        {"相互认识", plain("一般人员", "无商业收入", "无技", "弱势者", "相互认识"), false},
        {"毫无关系", plain("一般人员", "无商业收入", "无技", "弱势者", "毫无关系"), false},
        {"closeness not evaluated", plain("一般人员", "无商业收入", "无技", "弱势者", ""), false},
    };
    for (Scale s : AllScales) {
        if (s == Scale::Closeness)
            continue;
        PersonLevels p = Nobody;
        p[s] = 0;
        cases.push_back({"one level not evaluated", p, false});
        p[s] = LevelTables::itemCount(s) + 1;
        cases.push_back({"one level beyond its list", p, false});
    }
    PersonLevels far = Nobody;
    far[Scale::Closeness] = LevelTables::itemCount(Scale::Closeness) + 1;
    cases.push_back({"closeness beyond its list", far, false});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RelationshipEnergy energy(me("办事员", "", ""));
        EXPECT_EQ(energy.add(c.p), c.counted);
        EXPECT_EQ(energy.counters().counted, c.counted ? 1 : 0);
        if (!c.counted) {
            EXPECT_EQ(energy.texts().power, "权力能量");
            EXPECT_EQ(energy.totals().socialSum, 0);
        }
    }
}

TEST(RelationshipEnergy, SumsMaximaAndCounters)
{
    // Wp 1000, Wb 300, Wt 150.
    const MyLevels mine = me("县处级正职", "1万～3万元/月", "中级");
    const RelationshipEnergy energy =
        run(mine, {
                      // Useful in all four ways, at distance 3; debt 30 and legal risk 200 are both counted as heavy.
                      person({"厅局级正职", "3万～10万元/月", "高级", "活跃分子", "守信", "有求必应", "负债1万～5万元",
                              "轻度刑事违法风险", "联系密切"}),
                      // n = 4 - 200 < 0: counted, useful in no way.
                      person({"一般人员", "无商业收入", "无技", "弱势者", "失信", "有求必应", "零负债", "无违法风险",
                              "亲密无间"}),
                      // Strong, but n < 0 through its trust and risks, at distance 5.
                      person({"国家级正职", "无商业收入", "无技", "人际领袖", "失信", "求而不助", "负债500万元以上",
                              "严重刑事违法", "互有来往"}),
                  });
    const EnergyTotals &t = energy.totals();
    EXPECT_EQ(t.counters, (EnergyCounters{3, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_DOUBLE_EQ(t.powerSum, 1000 + 1 + 12000);
    EXPECT_DOUBLE_EQ(t.powerMax, 12000);
    EXPECT_DOUBLE_EQ(t.businessSum, 1000.0 / 3 + 1 + 0.2);
    EXPECT_DOUBLE_EQ(t.businessMax, 1000.0 / 3);
    EXPECT_DOUBLE_EQ(t.technicalSum, 100 + 1 + 0.2);
    EXPECT_DOUBLE_EQ(t.technicalMax, 100);
    EXPECT_DOUBLE_EQ(t.socialSum, 50.0 / 3 + 1 + 200);
    // Debt and legal shares are rounded to 2 decimals: 200 / 3 counts as 66.67.
    EXPECT_DOUBLE_EQ(t.debtSum, 10 + 0 + 1200);
    EXPECT_DOUBLE_EQ(t.debtMax, 1200);
    EXPECT_DOUBLE_EQ(t.legalSum, 66.67 + 0 + 2000);
    EXPECT_DOUBLE_EQ(t.legalMax, 2000);
    // 1 / 3 is rounded to 0.33 before it is added.
    for (double trend : {t.powerTrend, t.businessTrend, t.technicalTrend, t.socialTrend})
        EXPECT_DOUBLE_EQ(trend, 0.33);

    const RelationshipEnergyTexts texts = energy.texts();
    EXPECT_EQ(texts, (RelationshipEnergyTexts{
                         "权力能量：省部级副职",    // 13001 / 10 + 12000 / 2
                         "商业能量：5千～1万元/月", // 334.53 / 10 + 333.33 / 2
                         "技术能量：初级",          // 101.2 / 10 + 100 / 2
                         "人际能量：活跃分子",      // 217.67 / 4 + 3
                         "债务风险：50万～100万元", // 1210 / 10 + 1200 / 2
                         "违法风险：较大违法风险",  // 2066.67 / 10 + 2000 / 2
                         "交往趋向：完成人际评估的人员中与您有来往的人员数量过少。",
                     }));
}

TEST(RelationshipEnergy, UsefulnessNeedsTheUsersLevelAStrongerPersonAndAPositiveNet)
{
    struct Case {
        const char *what;
        MyLevels mine;
        PersonLevels p;
        EnergyCounters expected;
    };
    const PersonLevels clerk = plain("办事员", "＜1千元/月", "初级", "活跃分子");
    const std::vector<Case> cases = {
        {"without the user's levels only the social way counts", MyLevels{}, clerk, {1, 1, 0, 0, 0, 1, 0, 0}},
        {"stronger in every way", me("一般人员", "无商业收入", "无技"), clerk, {1, 1, 1, 1, 1, 1, 0, 0}},
        {"equal is not stronger", me("办事员", "＜1千元/月", "初级"), clerk, {1, 1, 0, 0, 0, 1, 0, 0}},
        {"social below 50 and nothing stronger: not useful",
         me("办事员", "＜1千元/月", "初级"),
         plain("办事员", "＜1千元/月", "初级", "不活跃"),
         {1, 0, 0, 0, 0, 0, 0, 0}},
        {"n = 1101 - 1 - 0.1 * 11000 = 0 is not positive",
         MyLevels{},
         person({"县处级正职", "无商业收入", "初级", "活跃分子", "守信", "有求必应", "负债50万～100万元",
                 "严重刑事违法", "亲密无间"}),
         {1, 0, 0, 0, 0, 0, 1, 1}},
        {"debt 10 and legal risk 100 are not heavy",
         MyLevels{},
         person({"一般人员", "无商业收入", "无技", "弱势者", "守信", "有求必应", "负债5千～1万元", "轻度民事违法风险",
                 "亲密无间"}),
         {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.mine, {c.p}).counters(), c.expected);
    }
}

TEST(RelationshipEnergy, TrendOrderAndTies)
{
    struct Case {
        double power, business, technical, social;
        QString trend;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, "交往趋向：权力=商业=技术=交往"},
        {1, 2, 1, 0, "交往趋向：商业>权力=技术>交往"},
        {1, 0, 0, 1, "交往趋向：权力=交往>商业=技术"},
        {0, 0.5, 1, 2, "交往趋向：交往>技术>商业>权力"},
        {0.5, 0.2, 0.5, 0.5, "交往趋向：权力=技术=交往>商业"},
        {0.99, 1, 0, 0, "交往趋向：商业>权力>技术=交往"},
        // Sums of shares differ in their last bits; at three decimals they are equal.
        {1, 0.33 + 0.33 + 0.34, 0.1 + 0.2, 0.3, "交往趋向：权力=商业>技术=交往"},
    };
    for (const Case &c : cases) {
        EnergyTotals t;
        t.counters.counted = 4;
        t.powerTrend = c.power;
        t.businessTrend = c.business;
        t.technicalTrend = c.technical;
        t.socialTrend = c.social;
        EXPECT_EQ(RelationshipEnergy::trendText(t), c.trend);
    }
    for (int counted : {0, 1, 3}) {
        EnergyTotals t;
        t.counters.counted = counted;
        t.powerTrend = 1;
        EXPECT_EQ(RelationshipEnergy::trendText(t), "交往趋向：完成人际评估的人员中与您有来往的人员数量过少。")
            << counted;
    }
}

TEST(RelationshipEnergy, TrendNeedsFourClosePersons)
{
    const MyLevels mine = me("一般人员", "无商业收入", "无技");
    const PersonLevels leader = plain("办事员", "＜1千元/月", "无技", "弱势者");   // power and business
    const PersonLevels expert = plain("一般人员", "＜1千元/月", "初级", "弱势者"); // business and technical
    const PersonLevels acquaintance = plain("办事员", "＜1千元/月", "初级", "活跃分子", "相互熟悉");

    EXPECT_EQ(run(mine, {leader, expert, Nobody, acquaintance}).texts().trend,
              "交往趋向：完成人际评估的人员中与您有来往的人员数量过少。");
    const RelationshipEnergy four = run(mine, {leader, expert, Nobody, Nobody, acquaintance});
    EXPECT_EQ(four.counters(), (EnergyCounters{4, 2, 1, 2, 1, 0, 0, 0}));
    EXPECT_EQ(four.texts().trend, "交往趋向：商业>权力=技术>交往");

    // Three useful persons at distance 3 add 0.33 each: 0.99 is less than one at distance 1.
    const PersonLevels farLeader = plain("办事员", "无商业收入", "无技", "弱势者", "联系密切");
    const PersonLevels nearTrader = plain("一般人员", "＜1千元/月", "无技", "弱势者");
    EXPECT_EQ(run(mine, {farLeader, farLeader, farLeader, nearTrader}).texts().trend, "交往趋向：商业>权力>技术=交往");
}

TEST(RelationshipEnergy, ClassBands)
{
    using Classify = QString (*)(double);
    struct Case {
        Classify classify;
        double value;
        QString text;
    };
    const std::vector<Case> cases = {
        {RelationshipEnergy::powerText, 60000, "权力能量：国家级正职"},
        {RelationshipEnergy::powerText, 60000 - 5e-8, "权力能量：国家级正职"},
        {RelationshipEnergy::powerText, 59999.99, "权力能量：国家级副职"},
        {RelationshipEnergy::powerText, 30000, "权力能量：国家级副职"},
        {RelationshipEnergy::powerText, 10000, "权力能量：省部级正职"},
        {RelationshipEnergy::powerText, 5000, "权力能量：省部级副职"},
        {RelationshipEnergy::powerText, 3000, "权力能量：厅局级正职"},
        {RelationshipEnergy::powerText, 1500, "权力能量：厅局级副职"},
        {RelationshipEnergy::powerText, 1000, "权力能量：县处级正职"},
        {RelationshipEnergy::powerText, 500, "权力能量：县处级副职"},
        {RelationshipEnergy::powerText, 300, "权力能量：乡科级正职"},
        {RelationshipEnergy::powerText, 150, "权力能量：乡科级副职"},
        {RelationshipEnergy::powerText, 50, "权力能量：办事员"},
        {RelationshipEnergy::powerText, 49.99, "权力能量：一般人员"},
        {RelationshipEnergy::powerText, 0.01, "权力能量：一般人员"},
        {RelationshipEnergy::powerText, 0, "权力能量"},
        {RelationshipEnergy::businessText, 10000, "商业能量：＞30万元/月"},
        {RelationshipEnergy::businessText, 5000, "商业能量：10万～30万元/月"},
        {RelationshipEnergy::businessText, 1000, "商业能量：3万～10万元/月"},
        {RelationshipEnergy::businessText, 300, "商业能量：1万～3万元/月"},
        {RelationshipEnergy::businessText, 150, "商业能量：5千～1万元/月"},
        {RelationshipEnergy::businessText, 50, "商业能量：3千～5千元/月"},
        {RelationshipEnergy::businessText, 30, "商业能量：1千～3千元/月"},
        {RelationshipEnergy::businessText, 10, "商业能量：＜1千元/月"},
        {RelationshipEnergy::businessText, 9.99, "商业能量：无商业收入"},
        {RelationshipEnergy::businessText, 0, "商业能量"},
        {RelationshipEnergy::technicalText, 10000, "技术能量：超级"},
        {RelationshipEnergy::technicalText, 1000, "技术能量：特级"},
        {RelationshipEnergy::technicalText, 300, "技术能量：高级"},
        {RelationshipEnergy::technicalText, 150, "技术能量：中级"},
        {RelationshipEnergy::technicalText, 50, "技术能量：初级"},
        {RelationshipEnergy::technicalText, 30, "技术能量：辅助"},
        {RelationshipEnergy::technicalText, 29.9, "技术能量：无技"},
        {RelationshipEnergy::technicalText, 0, "技术能量"},
        {RelationshipEnergy::socialText, 1000, "人际能量：人际领袖"},
        {RelationshipEnergy::socialText, 300, "人际能量：人际名流"},
        {RelationshipEnergy::socialText, 150, "人际能量：网络广泛"},
        {RelationshipEnergy::socialText, 50, "人际能量：活跃分子"},
        {RelationshipEnergy::socialText, 10, "人际能量：不活跃"},
        {RelationshipEnergy::socialText, 9.75, "人际能量：弱势"},
        {RelationshipEnergy::socialText, 0, "人际能量"},
        // The debt bands hold their upper bound.
        {RelationshipEnergy::debtText, 0, "债务风险：无债务风险"},
        {RelationshipEnergy::debtText, 5e-8, "债务风险：无债务风险"},
        {RelationshipEnergy::debtText, 0.01, "债务风险：5千元以下"},
        {RelationshipEnergy::debtText, 5, "债务风险：5千元以下"},
        {RelationshipEnergy::debtText, 5.01, "债务风险：5千～1万元"},
        {RelationshipEnergy::debtText, 10, "债务风险：5千～1万元"},
        {RelationshipEnergy::debtText, 30, "债务风险：1万～5万元"},
        {RelationshipEnergy::debtText, 100, "债务风险：5万～10万元"},
        {RelationshipEnergy::debtText, 300, "债务风险：10万～50万元"},
        {RelationshipEnergy::debtText, 1000, "债务风险：50万～100万元"},
        {RelationshipEnergy::debtText, 3000, "债务风险：100万～500万元"},
        {RelationshipEnergy::debtText, 3000.01, "债务风险：500万元以上"},
        {RelationshipEnergy::debtText, -1, "债务风险"},
        {RelationshipEnergy::legalRiskText, 0, "违法风险：无违法风险"},
        {RelationshipEnergy::legalRiskText, 0.5, "违法风险：极小违法风险"},
        {RelationshipEnergy::legalRiskText, 100, "违法风险：较小违法风险"},
        {RelationshipEnergy::legalRiskText, 199.99, "违法风险：较小违法风险"},
        {RelationshipEnergy::legalRiskText, 200, "违法风险：较大违法风险"},
        {RelationshipEnergy::legalRiskText, -1, "违法风险"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.classify(c.value), c.text) << c.value;
}

TEST(RelationshipEnergy, WholeLabels)
{
    struct Case {
        const char *what;
        std::vector<PersonLevels> people;
        RelationshipEnergyTexts expected;
    };
    const QString tooFew = "交往趋向：完成人际评估的人员中与您有来往的人员数量过少。";
    const PersonLevels smallDebt = person(
        {"一般人员", "无商业收入", "无技", "弱势者", "守信", "有求必应", "负债5千元以下", "无违法风险", "亲密无间"});
    const std::vector<Case> cases = {
        {"nobody close: the bare names",
         {plain("国家级正职", "＞30万元/月", "超级", "人际领袖", "相互熟悉")},
         {"权力能量", "商业能量", "技术能量", "人际能量", "债务风险", "违法风险", tooFew}},
        {"four without risks: R = 0 and L = 0",
         {Nobody, Nobody, Nobody, Nobody},
         {"权力能量：一般人员", "商业能量：无商业收入", "技术能量：无技", "人际能量：弱势", "债务风险：无债务风险",
          "违法风险：无违法风险", "交往趋向：权力=商业=技术=交往"}},
        {"five debts of 5: R = 25 / 10 + 5 / 2 = 5 is still the lowest band",
         {smallDebt, smallDebt, smallDebt, smallDebt, smallDebt},
         {"权力能量：一般人员", "商业能量：无商业收入", "技术能量：无技", "人际能量：弱势", "债务风险：5千元以下",
          "违法风险：无违法风险", "交往趋向：权力=商业=技术=交往"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(MyLevels{}, c.people).texts(), c.expected);
    }
}

// The scan reads the store and agrees with counting the same persons by hand; the root never counts.
TEST(RelationshipEnergy, ScanOverTheStore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("评估.edb");
    PersonStore store;
    ASSERT_TRUE(store.create(path));
    ASSERT_EQ(store.open(path, {}, ShareMode::Shared), OpenResult::Success);

    const MyLevels mine = me("县处级正职", "1万～3万元/月", "中级", Intent::Social);
    const std::vector<PersonLevels> people = {
        plain("厅局级正职", "3万～10万元/月", "高级", "活跃分子"),
        plain("国家级正职", "＞30万元/月", "超级", "人际领袖", "相互熟悉"),
        person({"省部级正职", "5千～1万元/月", "特级", "人际名流", "不确定", "乐于助人", "负债10万～50万元",
                "轻度刑事违法", "联系密切"}),
        Nobody,
        plain("", "3万～10万元/月", "高级", "活跃分子"),
        plain("大型企事业单位正职", "1万～3万元/月", "初级", "网络广泛", "互有来往"),
    };
    // The root carries every level too (its closeness is the intention, 4): it must still be left out.
    PersonRecord root = PersonRecord::rootRecord();
    const PersonLevels rootLevels = plain("国家级正职", "＞30万元/月", "超级", "人际领袖");
    for (Scale s : AllScales)
        root.setValue(LevelTables::fieldName(s), rootLevels[s]);
    root.setValue(LevelTables::fieldName(Scale::Authority), mine.authority);
    root.setValue(LevelTables::fieldName(Scale::Business), mine.business);
    root.setValue(LevelTables::fieldName(Scale::Technical), mine.technical);
    root.setValue(LevelTables::fieldName(Scale::Closeness), mine.intent);
    ASSERT_TRUE(store.appendRecord(root));
    EXPECT_EQ(MyLevels::fromRootRecord(root).intent, Intent::Social);
    EXPECT_EQ(MyLevels::fromRootRecord(root).authority, mine.authority);

    int number = 2;
    auto append = [&](const PersonLevels &p, const QString &gender) {
        PersonRecord r;
        r.setValue(F::项目编号, number++);
        r.setValue(F::性别, gender);
        for (Scale s : AllScales)
            r.setValue(LevelTables::fieldName(s), p[s]);
        ASSERT_TRUE(store.appendRecord(r));
        EXPECT_EQ(PersonLevels::fromRecord(r).levels, p.levels);
    };
    append(PersonLevels{}, Gender::Group);
    for (const PersonLevels &p : people)
        append(p, Gender::Female);

    const auto scanned = RelationshipEnergy::scan(store, mine);
    ASSERT_TRUE(scanned.has_value());
    const RelationshipEnergy byHand = run(mine, people);
    EXPECT_EQ(scanned->counters(), byHand.counters());
    EXPECT_EQ(scanned->counters().counted, 4);
    EXPECT_DOUBLE_EQ(scanned->totals().powerSum, byHand.totals().powerSum);
    EXPECT_DOUBLE_EQ(scanned->totals().legalSum, byHand.totals().legalSum);
    EXPECT_EQ(scanned->texts(), byHand.texts());

    store.close();
    EXPECT_FALSE(RelationshipEnergy::scan(store, mine).has_value());
}

} // namespace
