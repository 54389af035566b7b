#pragma once

#include "common/Numbers.h"

// Comparisons of reals in the evaluation, all with the common tolerance of 1e-7.
namespace yw::real
{

// x > y: x − y > 1e-7.
inline bool greater(double x, double y)
{
    return x - y > num::RealTolerance;
}
// x ≥ y: x − y ≥ −1e-7.
inline bool atLeast(double x, double y)
{
    return x - y >= -num::RealTolerance;
}
// x < y: y − x > 1e-7.
inline bool less(double x, double y)
{
    return greater(y, x);
}
// x = 0: |x| ≤ 1e-7.
inline bool isZero(double x)
{
    return num::realEqual(x, 0.0);
}

} // namespace yw::real
