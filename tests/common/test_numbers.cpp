#include "common/Numbers.h"

#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <limits>

using namespace yw::num;

using namespace Qt::StringLiterals;

namespace
{

TEST(Numbers, LeadingNumberReadsLikeBasicVal)
{
    const std::vector<std::pair<QString, double>> cases = {
        {"12abc", 12}, {"abc", 0},
        {"", 0},       {" -3.5e2x", -350},
        {"+7", 7},     {"  255", 255},
        {"\t42", 42},  {".5", 0.5},
        {"5.", 5},     {"1.2.3", 1.2},
        {"1e", 1},     {"1e+", 1},
        {"2E3", 2000}, {"-", 0},
        {".", 0},      {"- 5", 0},
        {"1 2", 1},    {"-16777216", -16777216},
        {"1e999", 0},  {u"\uFF11\uFF12"_s, 0}, // full-width digits are not digits here
    };
    for (const auto &[text, expected] : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(text), expected) << text.toStdString();
}

TEST(Numbers, RoundHalfAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const std::vector<Case> cases = {
        {2.5, 0, 3},           {-2.5, 0, -3},      {0.5, 0, 1},         {1.4999, 0, 1},   {-0.4, 0, 0},
        {2.675, 2, 2.68},      {-2.675, 2, -2.68}, {1.005, 2, 1.01},    {0.125, 2, 0.13}, {1.2345, 3, 1.235},
        {9.995, 2, 10},        {99.5, 0, 100},     {1250, -2, 1300},    {1249, -2, 1200}, {0.0004, 2, 0},
        {123.456, 5, 123.456}, {1e20, 0, 1e20},    {0.1 + 0.2, 1, 0.3}, {0, 3, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(roundHalfAway(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
    EXPECT_FALSE(std::signbit(roundHalfAway(-0.4)));
    EXPECT_TRUE(std::isnan(roundHalfAway(std::nan(""))));
    EXPECT_TRUE(std::isinf(roundHalfAway(std::numeric_limits<double>::infinity(), 2)));
}

TEST(Numbers, RealEqualWithinTolerance)
{
    EXPECT_TRUE(realEqual(3.0, 3.0 + 5e-8));
    EXPECT_TRUE(realEqual(0.1 + 0.2, 0.3));
    EXPECT_FALSE(realEqual(3.0, 3.0 + 2e-7));
    EXPECT_FALSE(realEqual(30, 31));
}

TEST(Numbers, FormatG13MatchesPrintf)
{
    const std::vector<std::pair<double, QString>> cases = {
        {0, "0"},
        {12, "12"},
        {-3.5, "-3.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.3333333333333"},
        {1234567890123.0, "1234567890123"},
        {12345678901234.0, "1.234567890123e+13"},
        {0.00001, "1e-05"},
        {0.0001, "0.0001"},
        {1e100, "1e+100"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(formatG13(value), expected) << value;
}

TEST(Numbers, TruncToIntTowardsZero)
{
    const std::vector<std::pair<double, qint64>> cases = {
        {2.9, 2},
        {-2.9, -2},
        {0.5, 0},
        {-16777216.0, -16777216},
        {std::nan(""), 0},
        {1e30, std::numeric_limits<qint64>::max()},
        {-1e30, std::numeric_limits<qint64>::min()},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(truncToInt(value), expected) << value;
}

} // namespace
