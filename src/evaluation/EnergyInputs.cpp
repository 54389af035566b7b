#include "evaluation/EnergyInputs.h"

#include "store/PersonRecord.h"

#include <algorithm>

namespace yw
{

bool PersonLevels::complete() const
{
    return std::all_of(AllScales.begin(), AllScales.end(),
                       [this](Scale s) { return LevelTables::isEvaluated(s, (*this)[s]); });
}

PersonLevels PersonLevels::fromRecord(const PersonRecord &record)
{
    PersonLevels p;
    for (Scale s : AllScales)
        p[s] = record.integer(LevelTables::fieldName(s));
    return p;
}

MyLevels MyLevels::fromRootRecord(const PersonRecord &root)
{
    MyLevels me;
    me.authority = root.integer(LevelTables::fieldName(Scale::Authority));
    me.business = root.integer(LevelTables::fieldName(Scale::Business));
    me.technical = root.integer(LevelTables::fieldName(Scale::Technical));
    me.intent = root.integer(LevelTables::fieldName(Scale::Closeness));
    return me;
}

int myEnergy(const MyLevels &me)
{
    return me.powerWeight() + me.businessWeight() + me.technicalWeight();
}

int personEnergy(const PersonLevels &p)
{
    return p.weight(Scale::Authority) + p.weight(Scale::Business) + p.weight(Scale::Technical) +
           p.weight(Scale::Social);
}

double analysisNet(const PersonLevels &p)
{
    const double g = p.weight(Scale::Trust);
    return personEnergy(p) - (g / 10) * ((g - 1) + p.weight(Scale::Debt) + p.weight(Scale::Legal));
}

double relationshipNet(const PersonLevels &p)
{
    const double g = p.weight(Scale::Trust);
    return personEnergy(p) - g - (g / 10) * (p.weight(Scale::Debt) + p.weight(Scale::Legal));
}

} // namespace yw
