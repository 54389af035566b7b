#pragma once

#include "evaluation/EnergyInputs.h"

#include <gtest/gtest.h>

#include <array>

// Levels written as the items the user picks, so that a case reads like the page: "" is a level not evaluated.
namespace yw::test
{

inline int level(Scale scale, const QString &item)
{
    if (item.isEmpty())
        return 0;
    const int index = int(LevelTables::itemTexts(scale).indexOf(item));
    if (index < 0)
        ADD_FAILURE() << "no item " << item.toStdString() << " in " << LevelTables::fieldName(scale).toStdString();
    return index + 1;
}

// Items in the order 职权, 商业, 技术, 人际, 诚信, 助人, 债务, 违法, 关系.
inline PersonLevels person(const std::array<QString, ScaleCount> &items)
{
    PersonLevels p;
    for (Scale s : AllScales)
        p[s] = level(s, items[size_t(s)]);
    return p;
}

inline MyLevels me(const QString &authority, const QString &business, const QString &technical,
                   int intent = Intent::General)
{
    return {level(Scale::Authority, authority), level(Scale::Business, business), level(Scale::Technical, technical),
            intent};
}

} // namespace yw::test
