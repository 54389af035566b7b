#pragma once

#include "evaluation/EnergyInputs.h"

#include <QString>

#include <optional>

namespace yw
{

class PersonStore;

// The counters of one relationship-energy run; the system analysis reads them.
struct EnergyCounters {
    int counted = 0;          // N: close, fully evaluated persons
    int useful = 0;           // K: those useful in at least one way
    int power = 0;            // Cp
    int business = 0;         // Cb
    int technical = 0;        // Ct
    int social = 0;           // Cs
    int heavyDebt = 0;        // Cd: debt weight 30 or more
    int seriousLegalRisk = 0; // Ci: legal-risk weight 200 or more

    bool operator==(const EnergyCounters &) const = default;
};

// Sums (S) and maxima (M) of each dimension, and the trend sums (E) of the four kinds of useful contacts.
struct EnergyTotals {
    EnergyCounters counters;
    double powerSum = 0, powerMax = 0;
    double businessSum = 0, businessMax = 0;
    double technicalSum = 0, technicalMax = 0;
    double socialSum = 0;
    double debtSum = 0, debtMax = 0;
    double legalSum = 0, legalMax = 0;
    double powerTrend = 0, businessTrend = 0, technicalTrend = 0, socialTrend = 0;
};

// The texts of "我的关系能量": the six result labels and 交往趋向标签.
struct RelationshipEnergyTexts {
    QString power;     // 我的权力能量标签
    QString business;  // 我的商业能量标签
    QString technical; // 我的技术能量标签
    QString social;    // 我的人际能量标签
    QString debt;      // 我的债务风险标签
    QString legalRisk; // 我的违法风险标签
    QString trend;     // 交往趋向标签

    bool operator==(const RelationshipEnergyTexts &) const = default;
};

// The user's relationship energy: every person close to the user (closeness weight 5 or less) whose nine levels
// are all evaluated, each dimension divided by the closeness weight as a distance.
class RelationshipEnergy
{
public:
    explicit RelationshipEnergy(const MyLevels &me);

    // Counts one record other than the root. A record that is not close or not fully evaluated (every group
    // among them) leaves no trace; the result says whether it was counted.
    bool add(const PersonLevels &person);

    // Runs over every record of the store in record order, reading only the item number and the nine levels.
    // Nothing when the store cannot be read.
    static std::optional<RelationshipEnergy> scan(const PersonStore &store, const MyLevels &me);
    // The columns the scan reads: "项目编号", then the nine level fields in the order of AllScales.
    static QStringList scanColumns();

    const EnergyTotals &totals() const { return m_totals; }
    const EnergyCounters &counters() const { return m_totals.counters; }
    RelationshipEnergyTexts texts() const;

    // The class texts of the six values; with no person counted each label shows its bare name instead.
    static QString powerText(double p);
    static QString businessText(double b);
    static QString technicalText(double t);
    static QString socialText(double s);
    static QString debtText(double r);
    static QString legalRiskText(double l);
    // "交往趋向：" and the four kinds from the largest trend sum to the smallest, ties in the order 权力, 商业,
    // 技术, 交往; neighbours equal at three decimals are joined by "=", others by ">". Too few people below 4.
    static QString trendText(const EnergyTotals &totals);

private:
    int m_powerWeight;
    int m_businessWeight;
    int m_technicalWeight;
    EnergyTotals m_totals;
};

} // namespace yw
