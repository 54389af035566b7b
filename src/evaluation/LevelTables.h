#pragma once

#include "store/PersonRecord.h"

#include <QString>
#include <QStringList>

#include <array>

namespace yw
{

// The nine evaluation scales, in the order their fields are saved.
enum class Scale {
    Authority, // "职权级别"
    Business,  // "商业收入"
    Technical, // "技术级别"
    Social,    // "人际能量"
    Trust,     // "诚信级别": the weight is a distrust factor
    Help,      // "助人级别": the weight is a distance (divisor)
    Debt,      // "债务级别": the weight is a risk amount
    Legal,     // "违法风险": the weight is a risk amount
    Closeness, // "关系级别": the weight is a distance (divisor)
};

inline constexpr int ScaleCount = 9;
inline constexpr std::array<Scale, ScaleCount> AllScales = {Scale::Authority, Scale::Business, Scale::Technical,
                                                            Scale::Social,    Scale::Trust,    Scale::Help,
                                                            Scale::Debt,      Scale::Legal,    Scale::Closeness};

// The scales' items and weights. A level field stores the chosen item's list index plus 1; 0 means "not
// evaluated". A stored level outside 1..itemCount() cannot come from the lists; it is treated as not evaluated
// everywhere (weight 0, person left out of the analysis), so a damaged value never becomes a divisor of 0.
class LevelTables
{
public:
    static QString fieldName(Scale scale);
    static int itemCount(Scale scale);
    // The items in list order, for the drop-down lists.
    static QStringList itemTexts(Scale scale);
    // The item of a stored level; empty for 0 or a level outside the scale.
    static QString itemText(Scale scale, int level);
    // The weight of a stored level; 0 for 0 or a level outside the scale.
    static int weight(Scale scale, int level);
    static bool isEvaluated(Scale scale, int level) { return level >= 1 && level <= itemCount(scale); }

    // The items of "我的意向组合框"; the root record keeps the chosen index (from 0) in "关系级别".
    static QStringList intentTexts();
};

} // namespace yw
