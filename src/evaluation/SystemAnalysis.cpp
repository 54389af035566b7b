#include "evaluation/SystemAnalysis.h"

namespace yw
{

namespace
{

struct Grades {
    const char16_t *few;    // 5 or fewer
    const char16_t *enough; // 6 to 15
    const char16_t *many;   // more than 15
};

QString byCount(int count, const Grades &g)
{
    return QString::fromUtf16(count <= 5 ? g.few : count <= 15 ? g.enough : g.many);
}

QString baseText(const MyLevels &me, const EnergyCounters &c)
{
    const bool known = me.intent >= Intent::General && me.intent <= Intent::Social;
    if (!known)
        return {};
    if (c.counted == 0)
        return QStringLiteral("完成人际评估的人员中与您有来往的人员数量为零");
    QString notEvaluated = QStringLiteral("我的个人能量尚未评估，不能针对当前意向作出分析");
    switch (me.intent) {
    case Intent::General:
        if (!me.authorityEvaluated() || !me.businessEvaluated() || !me.technicalEvaluated())
            return notEvaluated;
        return byCount(c.useful, {u"完成人际评估的人员中与您有来往的有益达人较少",
                                  u"完成人际评估的人员中有益的达人数量对您发展有利，宜加深交往",
                                  u"完成人际评估的人员中有益的达人较多，宜加深关键人员交往"});
    case Intent::Power:
        if (!me.authorityEvaluated())
            return notEvaluated;
        return byCount(c.power, {u"完成人际评估的人员中与您有来往的有益高职位人员较少",
                                 u"完成人际评估的人员中有益的高职位人员数量对权力发展有利，宜加深交往",
                                 u"完成人际评估的人员中有益高职位人员较多，宜加深关键人员交往"});
    case Intent::Business:
        if (!me.businessEvaluated())
            return notEvaluated;
        return byCount(c.business, {u"完成人际评估的人员中与您有来往的有益商业达人较少",
                                    u"完成人际评估的人员中有益的商业达人数量对商业发展有利，宜加深交往",
                                    u"完成人际评估的人员中有益的商业达人较多，宜加深关键人员交往"});
    case Intent::Technical:
        if (!me.technicalEvaluated())
            return notEvaluated;
        return byCount(c.technical, {u"完成人际评估的人员中与您有来往的有益技术达人较少",
                                     u"完成人际评估的人员中有益的技术达人数量对技术发展有利，宜加深交往",
                                     u"完成人际评估的人员中有益的技术达人较多，宜加深关键人员交往"});
    default:
        break;
    }
    // The social intention needs no level of the user's own and has two grades only.
    return QString::fromUtf16(c.social <= 5 ? u"完成人际评估的人员中与您有来往的有益交际达人较少"
                                            : u"完成人际评估的人员中有益的交际达人数量对发展人脉有利，宜加深交往");
}

QString suffix(const EnergyCounters &c)
{
    const bool legal = c.seriousLegalRisk > 0;
    const bool debt = c.heavyDebt > 0;
    if (legal && debt)
        return QStringLiteral("，注意交往人员违法风险及债务对自已的影响。");
    if (legal)
        return QStringLiteral("，注意交往人员违法风险对自已的影响。");
    if (debt)
        return QStringLiteral("，注意交往人员债务对自已的影响。");
    return QStringLiteral("。");
}

} // namespace

QString systemAnalysis(const MyLevels &me, const EnergyCounters &counters)
{
    return baseText(me, counters) + suffix(counters);
}

} // namespace yw
