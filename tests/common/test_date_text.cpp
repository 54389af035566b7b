#include "common/DateText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace yw::text;

using namespace Qt::StringLiterals;

namespace
{

TEST(DateText, FormatsWithoutLeadingZeros)
{
    EXPECT_EQ(dateText(QDate(2024, 3, 7)), "2024年3月7日");
    EXPECT_EQ(dateText(QDate(1999, 12, 31)), "1999年12月31日");
    EXPECT_EQ(dateText(QDate()), "");
}

TEST(DateText, ParsesTheWrittenFormOnly)
{
    const std::vector<std::pair<QString, QDate>> cases = {
        {"2024年3月7日", QDate(2024, 3, 7)},
        {u"  2024年3月7日\u3000"_s, QDate(2024, 3, 7)},
        {"2024年03月07日", QDate(2024, 3, 7)},
        {"2024年2月29日", QDate(2024, 2, 29)},
        {"2023年2月29日", QDate()}, // no such day
        {"2024年13月1日", QDate()},
        {"0年1月1日", QDate()},
        {"2024年3月7", QDate()},
        {"2024-03-07", QDate()},
        {"2024年3月7日 12:00", QDate()},
        {"12024年3月7日", QDate()},  // five-digit year
        {"2024年003月7日", QDate()}, // three-digit month
        {"2024年3月日", QDate()},
        {"年3月7日", QDate()},
        {"2024年3月7日日", QDate()},
        {"1年1月1日", QDate(1, 1, 1)},
        {u"\uFF12\uFF10\uFF12\uFF14年3月7日"_s, QDate()}, // full-width digits are not a written date
        {"", QDate()},
    };
    for (const auto &[text, date] : cases) {
        const QDate parsed = parseDateText(text);
        EXPECT_EQ(parsed.isValid(), date.isValid()) << text.toStdString();
        if (date.isValid()) {
            EXPECT_EQ(parsed, date) << text.toStdString();
        }
    }
}

TEST(DateText, EightDigitKeys)
{
    EXPECT_EQ(dateKey(QDate(2024, 3, 7)), 20240307);
    EXPECT_EQ(dateKey(QDate(1901, 12, 31)), 19011231);
    EXPECT_EQ(dateKey(QDate()), 0);
    EXPECT_EQ(dateKeyFromText("2024年11月5日"), 20241105);
    EXPECT_EQ(dateKeyFromText("明天"), 0);
    EXPECT_LT(dateKeyFromText("2024年9月30日"), dateKeyFromText("2024年10月1日"));
}

} // namespace
