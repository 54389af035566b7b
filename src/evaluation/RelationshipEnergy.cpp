#include "evaluation/RelationshipEnergy.h"

#include "common/Numbers.h"
#include "evaluation/RealCompare.h"
#include "store/PersonRecord.h"
#include "store/PersonStore.h"

#include <algorithm>
#include <array>

namespace yw
{

namespace
{

constexpr int RootNumber = 1;
constexpr int FarthestCounted = 5; // closeness weight of "互有来往"

constexpr int MaxLevel = 18; // no scale has more items

// The shares that are rounded to 2 decimals, taken once per (level, closeness) pair: the scan meets the same few
// pairs a hundred thousand times.
struct RoundedShares {
    std::array<double, MaxLevel + 1> reach{};                           // 1 / D by closeness level
    std::array<std::array<double, MaxLevel + 1>, MaxLevel + 1> debt{};  // w[d] / D by debt, closeness level
    std::array<std::array<double, MaxLevel + 1>, MaxLevel + 1> legal{}; // w[i] / D by legal, closeness level

    RoundedShares()
    {
        for (int r = 1; r <= LevelTables::itemCount(Scale::Closeness); ++r) {
            const double d = LevelTables::weight(Scale::Closeness, r);
            reach[size_t(r)] = num::roundHalfAway(1 / d, 2);
            for (int v = 1; v <= LevelTables::itemCount(Scale::Debt); ++v)
                debt[size_t(v)][size_t(r)] = num::roundHalfAway(LevelTables::weight(Scale::Debt, v) / d, 2);
            for (int v = 1; v <= LevelTables::itemCount(Scale::Legal); ++v)
                legal[size_t(v)][size_t(r)] = num::roundHalfAway(LevelTables::weight(Scale::Legal, v) / d, 2);
        }
    }
};

const RoundedShares &shares()
{
    static const RoundedShares s;
    return s;
}

void keepMaximum(double &maximum, double x)
{
    if (real::greater(x, maximum))
        maximum = x;
}

struct Band {
    double bound;
    const char16_t *text;
};

// The first band whose bound the value reaches (or passes, with strict bands); the bare name when none does.
// The last band of every dimension is "> 0".
template <size_t N> QString classText(const QString &name, double value, const Band (&bands)[N], bool strict)
{
    for (const Band &band : bands) {
        const bool last = &band == &bands[N - 1];
        const bool hit = (strict || last) ? real::greater(value, band.bound) : real::atLeast(value, band.bound);
        if (hit)
            return name + QStringLiteral("：") + QString::fromUtf16(band.text);
    }
    return name;
}

const QString PowerName = QStringLiteral("权力能量");
const QString BusinessName = QStringLiteral("商业能量");
const QString TechnicalName = QStringLiteral("技术能量");
const QString DebtName = QStringLiteral("债务风险");

} // namespace

RelationshipEnergy::RelationshipEnergy(const MyLevels &me)
    : m_powerWeight(me.powerWeight()), m_businessWeight(me.businessWeight()), m_technicalWeight(me.technicalWeight())
{
}

bool RelationshipEnergy::add(const PersonLevels &p)
{
    const int closeness = p[Scale::Closeness];
    const int distance = LevelTables::weight(Scale::Closeness, closeness);
    if (distance == 0 || distance > FarthestCounted || !p.complete())
        return false;

    const RoundedShares &rounded = shares();
    const double d = distance;
    const double reach = rounded.reach[size_t(closeness)];
    const bool positive = real::greater(relationshipNet(p), 0);
    const int a = p.weight(Scale::Authority);
    const int b = p.weight(Scale::Business);
    const int t = p.weight(Scale::Technical);
    const int s = p.weight(Scale::Social);
    EnergyTotals &e = m_totals;
    EnergyCounters &c = e.counters;
    bool useful = false;

    const double x = a / d;
    e.powerSum += x;
    keepMaximum(e.powerMax, x);
    if (m_powerWeight >= 1 && a > m_powerWeight && positive) {
        e.powerTrend += reach;
        ++c.power;
        useful = true;
    }

    const double y = b / d;
    e.businessSum += y;
    keepMaximum(e.businessMax, y);
    if (m_businessWeight >= 1 && b > m_businessWeight && positive) {
        e.businessTrend += reach;
        ++c.business;
        useful = true;
    }

    const double z = t / d;
    e.technicalSum += z;
    keepMaximum(e.technicalMax, z);
    if (m_technicalWeight >= 1 && t > m_technicalWeight && positive) {
        e.technicalTrend += reach;
        ++c.technical;
        useful = true;
    }

    e.socialSum += s / d;
    if (s >= 50 && positive) {
        e.socialTrend += reach;
        ++c.social;
        useful = true;
    }

    const double debt = rounded.debt[size_t(p[Scale::Debt])][size_t(closeness)];
    e.debtSum += debt;
    keepMaximum(e.debtMax, debt);
    if (p.weight(Scale::Debt) >= 30)
        ++c.heavyDebt;

    const double legal = rounded.legal[size_t(p[Scale::Legal])][size_t(closeness)];
    e.legalSum += legal;
    keepMaximum(e.legalMax, legal);
    if (p.weight(Scale::Legal) >= 200)
        ++c.seriousLegalRisk;

    ++c.counted;
    if (useful)
        ++c.useful;
    return true;
}

QStringList RelationshipEnergy::scanColumns()
{
    QStringList columns{F::项目编号};
    for (Scale s : AllScales)
        columns << LevelTables::fieldName(s);
    return columns;
}

std::optional<RelationshipEnergy> RelationshipEnergy::scan(const PersonStore &store, const MyLevels &me)
{
    RelationshipEnergy energy(me);
    const int closenessColumn = 1 + int(Scale::Closeness);
    const bool ok = store.scan(scanColumns(), [&](const ScanRow &row) {
        // Most records are dropped by their closeness alone, before the other levels are read.
        const int closeness = row.integer(closenessColumn);
        if (closeness == 0 || LevelTables::weight(Scale::Closeness, closeness) > FarthestCounted)
            return true;
        if (row.integer(0) == RootNumber)
            return true;
        PersonLevels p;
        for (size_t k = 0; k < p.levels.size(); ++k)
            p.levels[k] = row.integer(int(k) + 1);
        energy.add(p);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return energy;
}

QString RelationshipEnergy::powerText(double p)
{
    static const Band bands[] = {{60000, u"国家级正职"}, {30000, u"国家级副职"}, {10000, u"省部级正职"},
                                 {5000, u"省部级副职"},  {3000, u"厅局级正职"},  {1500, u"厅局级副职"},
                                 {1000, u"县处级正职"},  {500, u"县处级副职"},   {300, u"乡科级正职"},
                                 {150, u"乡科级副职"},   {50, u"办事员"},        {0, u"一般人员"}};
    return classText(PowerName, p, bands, false);
}

QString RelationshipEnergy::businessText(double b)
{
    static const Band bands[] = {{10000, u"＞30万元/月"}, {5000, u"10万～30万元/月"}, {1000, u"3万～10万元/月"},
                                 {300, u"1万～3万元/月"}, {150, u"5千～1万元/月"},    {50, u"3千～5千元/月"},
                                 {30, u"1千～3千元/月"},  {10, u"＜1千元/月"},        {0, u"无商业收入"}};
    return classText(BusinessName, b, bands, false);
}

QString RelationshipEnergy::technicalText(double t)
{
    static const Band bands[] = {{10000, u"超级"}, {1000, u"特级"}, {300, u"高级"}, {150, u"中级"},
                                 {50, u"初级"},    {30, u"辅助"},   {0, u"无技"}};
    return classText(TechnicalName, t, bands, false);
}

QString RelationshipEnergy::socialText(double s)
{
    static const Band bands[] = {{1000, u"人际领袖"}, {300, u"人际名流"}, {150, u"网络广泛"},
                                 {50, u"活跃分子"},   {10, u"不活跃"},    {0, u"弱势"}};
    return classText(F::人际能量, s, bands, false);
}

QString RelationshipEnergy::debtText(double r)
{
    // Each band includes its upper bound: 5 is still "5千元以下".
    static const Band bands[] = {{3000, u"500万元以上"}, {1000, u"100万～500万元"}, {300, u"50万～100万元"},
                                 {100, u"10万～50万元"}, {30, u"5万～10万元"},      {10, u"1万～5万元"},
                                 {5, u"5千～1万元"},     {0, u"5千元以下"}};
    if (real::isZero(r))
        return DebtName + QStringLiteral("：无债务风险");
    return classText(DebtName, r, bands, true);
}

QString RelationshipEnergy::legalRiskText(double l)
{
    static const Band bands[] = {{200, u"较大违法风险"}, {100, u"较小违法风险"}, {0, u"极小违法风险"}};
    if (real::isZero(l))
        return F::违法风险 + QStringLiteral("：无违法风险");
    return classText(F::违法风险, l, bands, false);
}

QString RelationshipEnergy::trendText(const EnergyTotals &e)
{
    if (e.counters.counted <= 3)
        return QStringLiteral("交往趋向：完成人际评估的人员中与您有来往的人员数量过少。");

    struct Kind {
        const char16_t *name;
        double sum; // at three decimals, so that the order and the "=" between neighbours agree
    };
    std::array<Kind, 4> kinds = {{{u"权力", num::roundHalfAway(e.powerTrend, 3)},
                                  {u"商业", num::roundHalfAway(e.businessTrend, 3)},
                                  {u"技术", num::roundHalfAway(e.technicalTrend, 3)},
                                  {u"交往", num::roundHalfAway(e.socialTrend, 3)}}};
    std::stable_sort(kinds.begin(), kinds.end(), [](const Kind &l, const Kind &r) { return l.sum > r.sum; });

    QString text = QStringLiteral("交往趋向：") + QString::fromUtf16(kinds[0].name);
    for (size_t k = 1; k < kinds.size(); ++k) {
        text += kinds[k].sum == kinds[k - 1].sum ? QStringLiteral("=") : QStringLiteral(">");
        text += QString::fromUtf16(kinds[k].name);
    }
    return text;
}

RelationshipEnergyTexts RelationshipEnergy::texts() const
{
    const EnergyTotals &e = m_totals;
    RelationshipEnergyTexts t;
    t.trend = trendText(e);
    const int n = e.counters.counted;
    if (n == 0) {
        t.power = PowerName;
        t.business = BusinessName;
        t.technical = TechnicalName;
        t.social = F::人际能量;
        t.debt = DebtName;
        t.legalRisk = F::违法风险;
        return t;
    }
    t.power = powerText(e.powerSum / 10 + e.powerMax / 2);
    t.business = businessText(e.businessSum / 10 + e.businessMax / 2);
    t.technical = technicalText(e.technicalSum / 10 + e.technicalMax / 2);
    t.social = socialText(e.socialSum / 4 + n);
    t.debt = debtText(e.debtSum / 10 + e.debtMax / 2);
    t.legalRisk = legalRiskText(e.legalSum / 10 + e.legalMax / 2);
    return t;
}

} // namespace yw
