#include "LevelsByName.h"

#include "evaluation/SystemAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

using namespace yw;
using yw::test::me;

namespace
{

// Counters with N = 20 people, of whom the given numbers are useful in general and in each way.
EnergyCounters useful(int any, int power, int business, int technical, int social)
{
    return {20, any, power, business, technical, social, 0, 0};
}

TEST(SystemAnalysis, BaseTextByIntentionAndCounters)
{
    const MyLevels full = me("县处级正职", "1万～3万元/月", "中级");
    auto with = [](MyLevels m, int intent) {
        m.intent = intent;
        return m;
    };
    const QString notEvaluated = "我的个人能量尚未评估，不能针对当前意向作出分析。";
    struct Case {
        const char *what;
        MyLevels mine;
        EnergyCounters counters;
        QString text;
    };
    const std::vector<Case> cases = {
        {"nobody, 无特定方向", with(full, Intent::General), EnergyCounters{},
         "完成人际评估的人员中与您有来往的人员数量为零。"},
        {"nobody, 权力方向", with(MyLevels{}, Intent::Power), EnergyCounters{},
         "完成人际评估的人员中与您有来往的人员数量为零。"},
        {"nobody, 商业方向", with(full, Intent::Business), EnergyCounters{},
         "完成人际评估的人员中与您有来往的人员数量为零。"},
        {"nobody, 技术方向", with(full, Intent::Technical), EnergyCounters{},
         "完成人际评估的人员中与您有来往的人员数量为零。"},
        {"nobody, 人际交往", with(full, Intent::Social), EnergyCounters{},
         "完成人际评估的人员中与您有来往的人员数量为零。"},

        {"general without the technical level", with(me("县处级正职", "1万～3万元/月", ""), Intent::General),
         useful(20, 20, 20, 20, 20), notEvaluated},
        {"general, K = 5", with(full, Intent::General), useful(5, 0, 0, 0, 0),
         "完成人际评估的人员中与您有来往的有益达人较少。"},
        {"general, K = 6", with(full, Intent::General), useful(6, 0, 0, 0, 0),
         "完成人际评估的人员中有益的达人数量对您发展有利，宜加深交往。"},
        {"general, K = 15", with(full, Intent::General), useful(15, 0, 0, 0, 0),
         "完成人际评估的人员中有益的达人数量对您发展有利，宜加深交往。"},
        {"general, K = 16", with(full, Intent::General), useful(16, 0, 0, 0, 0),
         "完成人际评估的人员中有益的达人较多，宜加深关键人员交往。"},

        {"power without the authority level", with(me("", "1万～3万元/月", "中级"), Intent::Power),
         useful(20, 20, 0, 0, 0), notEvaluated},
        {"power needs no other level", with(me("县处级正职", "", ""), Intent::Power), useful(20, 5, 20, 20, 20),
         "完成人际评估的人员中与您有来往的有益高职位人员较少。"},
        {"power, Cp = 6", with(full, Intent::Power), useful(20, 6, 0, 0, 0),
         "完成人际评估的人员中有益的高职位人员数量对权力发展有利，宜加深交往。"},
        {"power, Cp = 16", with(full, Intent::Power), useful(20, 16, 0, 0, 0),
         "完成人际评估的人员中有益高职位人员较多，宜加深关键人员交往。"},

        {"business without the business level", with(me("县处级正职", "", "中级"), Intent::Business),
         useful(20, 0, 20, 0, 0), notEvaluated},
        {"business, Cb = 5", with(full, Intent::Business), useful(20, 20, 5, 20, 20),
         "完成人际评估的人员中与您有来往的有益商业达人较少。"},
        {"business, Cb = 15", with(full, Intent::Business), useful(20, 0, 15, 0, 0),
         "完成人际评估的人员中有益的商业达人数量对商业发展有利，宜加深交往。"},
        {"business, Cb = 16", with(full, Intent::Business), useful(20, 0, 16, 0, 0),
         "完成人际评估的人员中有益的商业达人较多，宜加深关键人员交往。"},

        {"technical without the technical level", with(me("县处级正职", "1万～3万元/月", ""), Intent::Technical),
         useful(20, 0, 0, 20, 0), notEvaluated},
        {"technical, Ct = 0", with(full, Intent::Technical), useful(20, 20, 20, 0, 20),
         "完成人际评估的人员中与您有来往的有益技术达人较少。"},
        {"technical, Ct = 6", with(full, Intent::Technical), useful(20, 0, 0, 6, 0),
         "完成人际评估的人员中有益的技术达人数量对技术发展有利，宜加深交往。"},
        {"technical, Ct = 16", with(full, Intent::Technical), useful(20, 0, 0, 16, 0),
         "完成人际评估的人员中有益的技术达人较多，宜加深关键人员交往。"},

        {"social needs no level of the user's own, Cs = 5", with(MyLevels{}, Intent::Social), useful(20, 20, 20, 20, 5),
         "完成人际评估的人员中与您有来往的有益交际达人较少。"},
        {"social, Cs = 6", with(MyLevels{}, Intent::Social), useful(6, 0, 0, 0, 6),
         "完成人际评估的人员中有益的交际达人数量对发展人脉有利，宜加深交往。"},
        {"social has no third grade, Cs = 20", with(full, Intent::Social), useful(20, 0, 0, 0, 20),
         "完成人际评估的人员中有益的交际达人数量对发展人脉有利，宜加深交往。"},

        {"no intention: no base text", with(full, 5), useful(20, 20, 20, 20, 20), "。"},
        {"no intention and nobody", with(full, -1), EnergyCounters{}, "。"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(systemAnalysis(c.mine, c.counters), c.text) << c.what;
}

TEST(SystemAnalysis, SuffixByDebtAndLegalRisk)
{
    const MyLevels mine = me("", "", "", Intent::Social);
    const QString base = "完成人际评估的人员中与您有来往的有益交际达人较少";
    struct Case {
        int heavyDebt;
        int seriousLegalRisk;
        QString suffix;
    };
    const std::vector<Case> cases = {
        {0, 0, "。"},
        {0, 1, "，注意交往人员违法风险对自已的影响。"},
        {2, 0, "，注意交往人员债务对自已的影响。"},
        {1, 3, "，注意交往人员违法风险及债务对自已的影响。"},
    };
    for (const Case &c : cases) {
        const EnergyCounters counters{4, 0, 0, 0, 0, 0, c.heavyDebt, c.seriousLegalRisk};
        EXPECT_EQ(systemAnalysis(mine, counters), base + c.suffix) << c.heavyDebt << "/" << c.seriousLegalRisk;
    }
    // The suffix follows the nobody text as well.
    EXPECT_EQ(systemAnalysis(mine, EnergyCounters{}), "完成人际评估的人员中与您有来往的人员数量为零。");
}

} // namespace
