#include "evaluation/PersonAnalysis.h"

#include "common/Numbers.h"
#include "evaluation/RealCompare.h"

#include <QStringList>

namespace yw
{

namespace
{

const QString EnergyCaption = QStringLiteral("此人能量：");
const QString BenefitCaption = QStringLiteral("交往受益：");

const QString Cautious = QStringLiteral("慎重交往");
const QString Allowed = QStringLiteral("可以交往");
const QString Active = QStringLiteral("积极交往");
const QString More = QStringLiteral("增加交往");
const QString Ordinary = QStringLiteral("一般交往");

enum class Band { Low, Middle, High };

// With the user's energy o ≥ 1: high if m > o, low if m < o/2, middle between them (both ends included).
Band bandOf(double m, int o)
{
    if (real::greater(m, o))
        return Band::High;
    if (real::less(m, o / 2.0))
        return Band::Low;
    return Band::Middle;
}

// An intention that looks at one of the person's strengths: the high band is "积极交往" only when that strength
// exceeds the user's own, the middle band "增加交往" only then; otherwise each steps down one grade.
QString byStrength(Band band, bool stronger)
{
    switch (band) {
    case Band::High:
        return stronger ? Active : More;
    case Band::Middle:
        return stronger ? More : Ordinary;
    case Band::Low:
        break;
    }
    return Ordinary;
}

} // namespace

QString energyClass(int e)
{
    if (e >= 10000)
        return QStringLiteral("超人");
    if (e >= 1000)
        return QStringLiteral("强人");
    if (e >= 300)
        return QStringLiteral("能人");
    if (e >= 10)
        return QStringLiteral("常人");
    if (e >= 1)
        return QStringLiteral("弱势");
    return {};
}

QString baseAdvice(const PersonLevels &p, const MyLevels &me)
{
    const double m = analysisNet(p);
    const int o = myEnergy(me);
    if (!real::greater(m, 0))
        return Cautious;
    if (o == 0)
        return Allowed;
    const Band band = bandOf(m, o);
    switch (me.intent) {
    case Intent::General:
        return band == Band::High ? Active : band == Band::Middle ? More : Ordinary;
    case Intent::Power:
        return byStrength(band, p.weight(Scale::Authority) > me.powerWeight());
    case Intent::Business:
        return byStrength(band, p.weight(Scale::Business) > me.businessWeight());
    case Intent::Technical:
        return byStrength(band, p.weight(Scale::Technical) > me.technicalWeight());
    case Intent::Social:
        return byStrength(band, p.weight(Scale::Social) >= 50);
    default:
        break;
    }
    return {};
}

QString warningText(const PersonLevels &p, int o)
{
    const int g = p.weight(Scale::Trust);
    const int d = p.weight(Scale::Debt);
    const int i = p.weight(Scale::Legal);
    const double third = o / 3.0;
    const double sixth = o / 6.0;
    // Guard: a risk of a third of the user's energy or more; attention: from a sixth up to a third. Without an
    // energy of the user's own, any debt or legal risk at all deserves attention.
    auto guarded = [&](int w) { return o >= 1 && real::atLeast(w, third); };
    auto noticed = [&](int w) {
        return (o >= 1 && real::atLeast(w, sixth) && real::less(w, third)) || (o == 0 && w >= 1);
    };

    QStringList guard;
    QStringList attention;
    if (g > 99)
        guard << QStringLiteral("守信");
    else if (g >= 10)
        attention << QStringLiteral("守信");
    if (guarded(d))
        guard << QStringLiteral("债务");
    else if (noticed(d))
        attention << QStringLiteral("债务");
    if (guarded(i))
        guard << QStringLiteral("违法");
    else if (noticed(i))
        attention << QStringLiteral("违法");

    QString text;
    if (!guard.isEmpty())
        text += QStringLiteral("，谨防其") + guard.join(QStringLiteral("、")) + QStringLiteral("风险");
    if (!attention.isEmpty())
        text += QStringLiteral("，注意其") + attention.join(QStringLiteral("、")) + QStringLiteral("问题");
    if (!text.isEmpty())
        text += QStringLiteral("。");
    return text;
}

PersonAnalysis analysePerson(const PersonLevels &p, const MyLevels &me)
{
    if (!p.complete())
        return {EnergyCaption, BenefitCaption, QStringLiteral("完成上面九项评估后，程序才对此人作出交往建议。")};

    const int e = personEnergy(p);
    const double m = analysisNet(p);
    const int o = myEnergy(me);

    PersonAnalysis result;
    result.energy = EnergyCaption + energyClass(e) + QString::number(e);
    if (real::greater(m, 0)) {
        if (o >= 1) {
            const double q = m / (double(p.weight(Scale::Help)) * p.weight(Scale::Closeness)) / o;
            result.benefit = BenefitCaption + num::formatG13(num::roundHalfAway(q, 3) * 100) + QStringLiteral("%");
        } else {
            result.benefit = BenefitCaption + QStringLiteral("有益");
        }
    } else if (real::isZero(m)) {
        result.benefit = BenefitCaption + QStringLiteral("无害");
    } else {
        result.benefit = BenefitCaption + QStringLiteral("有害");
    }
    result.advice = baseAdvice(p, me) + warningText(p, o);
    return result;
}

} // namespace yw
