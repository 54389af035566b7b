#pragma once

#include "evaluation/EnergyInputs.h"
#include "evaluation/RelationshipEnergy.h"

#include <QString>

namespace yw
{

// The text of 我的交往建议编辑框: a judgement of the user's network for the chosen intention, from the counters
// of the last relationship-energy run, followed by a remark on the debts and legal risks met in it.
QString systemAnalysis(const MyLevels &me, const EnergyCounters &counters);

} // namespace yw
