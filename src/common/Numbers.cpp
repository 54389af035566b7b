#include "common/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace yw::num
{

namespace
{

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text.at(i)))
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text.at(i))) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text.at(i))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    // The exponent belongs to the number only when at least one digit follows it.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        if (j < n && isDigit(text.at(j))) {
            while (j < n && isDigit(text.at(j)))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double value = QStringView(text).mid(start, end - start).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0.0;
    return value;
}

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    constexpr int Significant = 15;
    // d.dddddddddddddde±x: the magnitude's 15 significant digits and its decimal exponent.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, Significant - 1);
    if (error != std::errc())
        return value;
    const std::string_view shown(buffer, static_cast<size_t>(end - buffer));
    const size_t ePos = shown.find('e');
    std::string digits;
    for (size_t k = 0; k < ePos; ++k) {
        if (shown[k] != '.')
            digits.push_back(shown[k]);
    }
    int exponent = 0;
    std::from_chars(shown.data() + ePos + 1 + (shown[ePos + 1] == '+' ? 1 : 0), shown.data() + shown.size(), exponent);

    const int keep = exponent + 1 + decimals; // significant digits left of the rounding position
    if (keep >= Significant)
        return value;
    if (keep < 0)
        return 0.0;
    std::string kept = digits.substr(0, static_cast<size_t>(keep));
    if (digits[static_cast<size_t>(keep)] >= '5') {
        int k = keep - 1;
        while (k >= 0 && kept[static_cast<size_t>(k)] == '9') {
            kept[static_cast<size_t>(k)] = '0';
            --k;
        }
        if (k >= 0)
            ++kept[static_cast<size_t>(k)];
        else
            kept.insert(kept.begin(), '1');
    }
    if (kept.empty())
        return 0.0; // never -0, which would show as "-0"
    // kept × 10^-decimals, parsed so that the result is the double nearest to that decimal.
    const std::string decimal = kept + "e" + std::to_string(-decimals);
    double result = 0.0;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), result);
    return std::copysign(result, value);
}

bool realEqual(double a, double b)
{
    return std::fabs(a - b) <= RealTolerance;
}

QString formatG13(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    if (error != std::errc())
        return {};
    return QString::fromLatin1(buffer, end - buffer);
}

qint64 truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double Limit = 9223372036854775808.0; // 2^63
    if (value >= Limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -Limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace yw::num
