#pragma once

#include <QString>

// Number rules: reading a number from the start of a text, rounding half away from zero, comparing reals with a
// tolerance, and the "%.13g" form in which reals are shown.
namespace yw::num
{

inline constexpr double RealTolerance = 1e-7;

// The number at the start of the text: optional blanks (spaces, tabs, line breaks), a sign, digits with at most
// one decimal point, and an optional exponent ("e" or "E", sign, digits). Reading stops at the first character
// that does not fit, so "12abc" gives 12; no number at all gives 0, and so does one too large for a double.
double leadingNumber(const QString &text);

// Half away from zero at the given number of decimals (negative: tens, hundreds, ...). The value is first taken
// at 15 significant digits, as it would be shown, so 2.675 rounds to 2.68 although its binary value lies below.
// Infinities and NaN come back unchanged.
double roundHalfAway(double value, int decimals = 0);

// |a - b| <= 1e-7.
bool realEqual(double a, double b);

// The C printf form "%.13g", independent of the locale.
QString formatG13(double value);

// Truncated towards zero; NaN gives 0 and values beyond the range give its ends.
qint64 truncToInt(double value);

} // namespace yw::num
