#include "LevelsByName.h"

#include "evaluation/PersonAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

using namespace yw;
using yw::test::me;
using yw::test::person;

namespace
{

// 厅局级正职 3000 + 3千～5千元/月 50 + 中级 150 + 活跃分子 50 = 3250, with no risk at all.
const PersonLevels Strong =
    person({"厅局级正职", "3千～5千元/月", "中级", "活跃分子", "守信", "有求必应", "零负债", "无违法风险", "亲密无间"});

TEST(PersonEnergy, EnergiesAndNetValues)
{
    struct Case {
        const char *what;
        PersonLevels p;
        int energy;
        double analysisNet;     // m
        double relationshipNet; // n
    };
    const std::vector<Case> cases = {
        {"trustworthy: m = E, n = E - 1", Strong, 3250, 3250, 3249},
        {"失信 without debts: m = E - 20 * 199",
         person({"厅局级正职", "3千～5千元/月", "中级", "活跃分子", "失信", "有求必应", "零负债", "无违法风险",
                 "亲密无间"}),
         3250, 3250 - 3980, 3250 - 200},
        {"守信差 with debt 1000 and legal risk 600",
         person({"厅局级正职", "3千～5千元/月", "中级", "活跃分子", "守信差", "有求必应", "负债50万～100万元",
                 "轻度刑事违法", "亲密无间"}),
         3250, 3250 - 10.0 * (99 + 1000 + 600), 3250 - 100 - 10.0 * 1600},
        {"基本守信 takes a tenth of the risks",
         person({"一般人员", "无商业收入", "无技", "弱势者", "基本守信", "有求必应", "负债1万～5万元",
                 "轻度民事违法风险", "亲密无间"}),
         4, 4 - 1.0 * (9 + 30 + 100), 4 - 10 - 1.0 * 130},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(personEnergy(c.p), c.energy);
        EXPECT_DOUBLE_EQ(analysisNet(c.p), c.analysisNet);
        EXPECT_DOUBLE_EQ(relationshipNet(c.p), c.relationshipNet);
    }
    EXPECT_EQ(myEnergy(me("县处级正职", "1万～3万元/月", "中级")), 1000 + 300 + 150);
    EXPECT_EQ(myEnergy(me("", "1万～3万元/月", "")), 300);
    EXPECT_EQ(myEnergy(MyLevels{}), 0);
}

TEST(PersonEnergy, EnergyClasses)
{
    const std::vector<std::pair<int, QString>> cases = {
        {60000, "超人"}, {10000, "超人"}, {9999, "强人"}, {1000, "强人"}, {999, "能人"}, {300, "能人"},
        {299, "常人"},   {10, "常人"},    {9, "弱势"},    {4, "弱势"},    {1, "弱势"},
    };
    for (const auto &[energy, expected] : cases)
        EXPECT_EQ(energyClass(energy), expected) << energy;
}

struct AnalysisCase {
    const char *what;
    PersonLevels p;
    MyLevels me;
    PersonAnalysis expected;
};

void expectAnalyses(const std::vector<AnalysisCase> &cases)
{
    for (const AnalysisCase &c : cases) {
        SCOPED_TRACE(c.what);
        const PersonAnalysis got = analysePerson(c.p, c.me);
        EXPECT_EQ(got.energy, c.expected.energy);
        EXPECT_EQ(got.benefit, c.expected.benefit);
        EXPECT_EQ(got.advice, c.expected.advice);
    }
}

TEST(PersonAnalysis, WholeTexts)
{
    const MyLevels director = me("厅局级正职", "", ""); // o = 3000
    expectAnalyses({
        {"E = 3250 is 强人; without the user's own levels a useful person is 有益 and 可以交往",
         Strong,
         MyLevels{},
         {"此人能量：强人3250", "交往受益：有益", "可以交往"}},
        {"失信 makes m negative: harmful, guarded",
         person({"厅局级正职", "3千～5千元/月", "中级", "活跃分子", "失信", "有求必应", "零负债", "无违法风险",
                 "亲密无间"}),
         director,
         {"此人能量：强人3250", "交往受益：有害", "慎重交往，谨防其守信风险。"}},
        {"guard 守信、债务 and attention 违法",
         person({"厅局级正职", "3千～5千元/月", "中级", "活跃分子", "守信差", "有求必应", "负债50万～100万元",
                 "轻度刑事违法", "亲密无间"}),
         director,
         {"此人能量：强人3250", "交往受益：有害", "慎重交往，谨防其守信、债务风险，注意其违法问题。"}},
        {"m = 13 - 0.1 * 130 is zero within the tolerance: harmless",
         person({"一般人员", "＜1千元/月", "无技", "弱势者", "守信", "有求必应", "负债1万～5万元", "轻度民事违法风险",
                 "亲密无间"}),
         MyLevels{},
         {"此人能量：常人13", "交往受益：无害", "慎重交往，注意其债务、违法问题。"}},
        {"the benefit is m / (help * closeness) / o at three decimals: 3250 / 4 / 3000",
         person({"厅局级正职", "3千～5千元/月", "中级", "活跃分子", "守信", "乐于助人", "零负债", "无违法风险",
                 "亲朋好友"}),
         director,
         {"此人能量：强人3250", "交往受益：27.1%", "积极交往"}},
        {"a whole percentage has no decimal point: 2250 / 1500",
         person({"厅局级副职", "1万～3万元/月", "高级", "网络广泛", "守信", "有求必应", "零负债", "无违法风险",
                 "亲密无间"}),
         me("厅局级副职", "", ""),
         {"此人能量：强人2250", "交往受益：150%", "积极交往"}},
        {"0.5005 rounds half away from zero to 50.1%",
         person({"厅局级正职", "无商业收入", "无技", "弱势者", "守信", "有求必应", "零负债", "无违法风险", "亲朋好友"}),
         director,
         {"此人能量：强人3003", "交往受益：50.1%", "积极交往"}},
        {"the weakest evaluated person",
         person({"一般人员", "无商业收入", "无技", "弱势者", "守信", "有求必应", "零负债", "无违法风险", "毫无关系"}),
         director,
         {"此人能量：弱势4", "交往受益：0%", "一般交往"}},
    });
}

TEST(PersonAnalysis, AnyLevelMissingGivesTheRequest)
{
    const PersonAnalysis request{"此人能量：", "交往受益：", "完成上面九项评估后，程序才对此人作出交往建议。"};
    for (Scale s : AllScales) {
        PersonLevels p = Strong;
        p[s] = 0;
        EXPECT_EQ(analysePerson(p, MyLevels{}), request) << LevelTables::fieldName(s).toStdString();
        // A stored level beyond its list is no evaluation either.
        p[s] = LevelTables::itemCount(s) + 1;
        EXPECT_EQ(analysePerson(p, MyLevels{}), request) << LevelTables::fieldName(s).toStdString();
    }
}

TEST(PersonAnalysis, BaseAdviceByBandAndIntention)
{
    // Wp 1000, Wb 300, Wt 150: o = 1450.
    const auto mine = [](int intent) { return me("县处级正职", "1万～3万元/月", "中级", intent); };
    // m = 3250 > o. Authority above Wp, business below Wb, technical equal to Wt, social at 50.
    const PersonLevels high = Strong;
    // m = 1311: o/2 <= m <= o. Authority equal to Wp, business below, technical above, social below 50.
    const PersonLevels middle =
        person({"县处级正职", "无商业收入", "高级", "不活跃", "守信", "有求必应", "零负债", "无违法风险", "亲密无间"});
    // m = 1451 - 0.1 * 10 = 1450 = o: still middle.
    const PersonLevels atO = person({"县处级正职", "1万～3万元/月", "中级", "弱势者", "守信", "有求必应",
                                     "负债5千～1万元", "无违法风险", "亲密无间"});
    // m = 4 < o/2.
    const PersonLevels low =
        person({"一般人员", "无商业收入", "无技", "弱势者", "守信", "有求必应", "零负债", "无违法风险", "亲密无间"});

    struct Case {
        const PersonLevels &p;
        int intent;
        QString advice;
    };
    const std::vector<Case> cases = {
        {high, Intent::General, "积极交往"},
        {high, Intent::Power, "积极交往"},
        {high, Intent::Business, "增加交往"},
        {high, Intent::Technical, "增加交往"},
        {high, Intent::Social, "积极交往"},
        {high, 5, ""},
        {high, -1, ""},
        {middle, Intent::General, "增加交往"},
        {middle, Intent::Power, "一般交往"},
        {middle, Intent::Business, "一般交往"},
        {middle, Intent::Technical, "增加交往"},
        {middle, Intent::Social, "一般交往"},
        {atO, Intent::General, "增加交往"},
        {atO, Intent::Technical, "一般交往"},
        {low, Intent::General, "一般交往"},
        {low, Intent::Power, "一般交往"},
        {low, Intent::Business, "一般交往"},
        {low, Intent::Technical, "一般交往"},
        {low, Intent::Social, "一般交往"},
        {low, 7, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(baseAdvice(c.p, mine(c.intent)), c.advice) << personEnergy(c.p) << " intent " << c.intent;

    // Exactly o/2: o = 办事员 50 + 3千～5千元/月 50 = 100, m = 51 - 0.1 * 10 = 50 is middle; 48 is low.
    const MyLevels hundred = me("办事员", "3千～5千元/月", "");
    EXPECT_EQ(analysePerson(person({"一般人员", "＜1千元/月", "辅助", "不活跃", "守信", "有求必应", "负债5千～1万元",
                                    "无违法风险", "亲密无间"}),
                            hundred)
                  .advice,
              "增加交往");
    EXPECT_EQ(analysePerson(person({"一般人员", "＜1千元/月", "辅助", "不活跃", "守信", "有求必应", "负债1万～5万元",
                                    "无违法风险", "亲密无间"}),
                            hundred)
                  .advice,
              "一般交往，注意其债务问题。");
    // Without an intention the base advice is empty, but the harmful and the unjudged keep theirs.
    EXPECT_EQ(baseAdvice(Strong, me("", "", "", -1)), "可以交往");
}

TEST(PersonAnalysis, Warnings)
{
    auto risky = [](const QString &trust, const QString &debt, const QString &legal) {
        return person({"厅局级正职", "3千～5千元/月", "中级", "活跃分子", trust, "有求必应", debt, legal, "亲密无间"});
    };
    struct Case {
        PersonLevels p;
        int o;
        QString warning;
    };
    const std::vector<Case> cases = {
        {risky("守信", "零负债", "无违法风险"), 3000, ""},
        {risky("基本守信", "零负债", "无违法风险"), 3000, "，注意其守信问题。"},
        {risky("不确定", "零负债", "无违法风险"), 0, "，注意其守信问题。"},
        {risky("守信差", "零负债", "无违法风险"), 3000, "，谨防其守信风险。"},
        {risky("失信", "零负债", "无违法风险"), 0, "，谨防其守信风险。"},
        {risky("守信差", "负债50万～100万元", "轻度刑事违法"), 3000, "，谨防其守信、债务风险，注意其违法问题。"},
        // o = 1800: a sixth is 300 and a third 600, both ends belong to the higher list.
        {risky("守信", "负债10万～50万元", "轻度刑事违法"), 1800, "，谨防其违法风险，注意其债务问题。"},
        {risky("守信", "负债5万～10万元", "轻度刑事违法风险"), 1800, ""},
        {risky("失信", "负债500万元以上", "严重刑事违法"), 3000, "，谨防其守信、债务、违法风险。"},
        {risky("不确定", "负债10万～50万元", "轻度民事违法"), 1800, "，注意其守信、债务、违法问题。"},
        // Without the user's energy any debt or legal risk is worth attention, none is guarded against.
        {risky("守信", "负债500万元以上", "严重刑事违法"), 0, "，注意其债务、违法问题。"},
        {risky("守信", "负债5千元以下", "无违法风险"), 0, "，注意其债务问题。"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(warningText(c.p, c.o), c.warning) << c.warning.toStdString();
}

} // namespace
