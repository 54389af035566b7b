#pragma once

#include "evaluation/LevelTables.h"

#include <array>

namespace yw
{

class PersonRecord;

// The user's intention, as the index of "我的意向组合框"; any other value means none is chosen.
namespace Intent
{
inline constexpr int General = 0;   // "无特定方向"
inline constexpr int Power = 1;     // "权力方向"
inline constexpr int Business = 2;  // "商业方向"
inline constexpr int Technical = 3; // "技术方向"
inline constexpr int Social = 4;    // "人际交往"
} // namespace Intent

// The nine stored levels of a person, in the order of AllScales.
struct PersonLevels {
    std::array<int, ScaleCount> levels{};

    int operator[](Scale scale) const { return levels[size_t(scale)]; }
    int &operator[](Scale scale) { return levels[size_t(scale)]; }
    int weight(Scale scale) const { return LevelTables::weight(scale, (*this)[scale]); }
    // Whether all nine levels are evaluated; only then is the person analysed or counted.
    bool complete() const;

    static PersonLevels fromRecord(const PersonRecord &record);
};

// The user's own data, kept on the root record: three levels and the intention ("关系级别" holds the index).
struct MyLevels {
    int authority = 0;
    int business = 0;
    int technical = 0;
    int intent = Intent::General;

    int powerWeight() const { return LevelTables::weight(Scale::Authority, authority); }     // Wp
    int businessWeight() const { return LevelTables::weight(Scale::Business, business); }    // Wb
    int technicalWeight() const { return LevelTables::weight(Scale::Technical, technical); } // Wt
    bool authorityEvaluated() const { return LevelTables::isEvaluated(Scale::Authority, authority); }
    bool businessEvaluated() const { return LevelTables::isEvaluated(Scale::Business, business); }
    bool technicalEvaluated() const { return LevelTables::isEvaluated(Scale::Technical, technical); }

    static MyLevels fromRootRecord(const PersonRecord &root);
};

// o = Wp + Wb + Wt.
int myEnergy(const MyLevels &me);
// E = w[authority] + w[business] + w[technical] + w[social].
int personEnergy(const PersonLevels &p);
// m, the net value the person analysis judges by: E − (w[trust] / 10) × ((w[trust] − 1) + w[debt] + w[legal]).
double analysisNet(const PersonLevels &p);
// n, the net value the relationship energy judges by: E − w[trust] − (w[trust] / 10) × (w[debt] + w[legal]).
double relationshipNet(const PersonLevels &p);

} // namespace yw
