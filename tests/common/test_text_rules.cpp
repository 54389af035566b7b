#include "common/TextRules.h"
#include "platform/GbkCodec.h"

#include <gtest/gtest.h>

#include <vector>

using namespace yw::text;

using namespace Qt::StringLiterals;

namespace
{

struct TrimCase {
    QString input;
    QString line;
    QString memo;
};

TEST(TextRules, TrimmingOfOneLineAndMultiLineBoxes)
{
    const std::vector<TrimCase> cases = {
        {"", "", ""},
        {"  张三  ", "张三", "  张三"},
        {u"\u3000张 三\u3000 "_s, "张 三", u"\u3000张 三"_s},
        {"\t张三\t", "\t张三\t", "\t张三"},
        {"第一行\r\n第二行 \r\n\r\n", "第一行\r\n第二行 \r\n\r\n", "第一行\r\n第二行"},
        {" \u3000 ", "", ""},
    };
    for (const TrimCase &c : cases) {
        EXPECT_EQ(trimLine(c.input), c.line) << c.input.toStdString();
        EXPECT_EQ(trimMemoEnd(c.input), c.memo) << c.input.toStdString();
    }
}

TEST(TextRules, SpacesAndHalfWidth)
{
    EXPECT_EQ(removeAllSpaces(u" s m\u3000tp .qq.com\t"_s), "smtp.qq.com\t");
    const std::vector<std::pair<QString, QString>> halfWidth = {
        {u"\uFF11\uFF12\uFF13"_s, "123"},
        {u"\uFF21\uFF42\uFF20\uFF0E\uFF5E\uFF01"_s, "Ab@.~!"},
        {u"\u3000"_s, " "},
        {u"中文\uFF5F\uFF00"_s, u"中文\uFF5F\uFF00"_s}, // outside the range: kept
        {"abc", "abc"},
    };
    for (const auto &[input, expected] : halfWidth)
        EXPECT_EQ(toHalfWidth(input), expected) << input.toStdString();
}

TEST(TextRules, GbByteLengths)
{
    const std::vector<std::pair<QString, int>> cases = {
        {"", 0},
        {"abc 1", 5},
        {"缘网簿", 6},
        {u"\u20AC"_s, 2},     // euro sign: two bytes in GB18030
        {u"\u00E9"_s, 2},     // é is in GBK
        {u"\u0080"_s, 4},     // not in GBK
        {u"\uD55C"_s, 4},     // Hangul: not in GBK
        {u"\U00020000"_s, 4}, // supplementary: one character, four bytes
        {u"a\U0001F600中"_s, 7},
        {QString(QChar(0xD800)) + "a", 2}, // a lone surrogate is written as "?"
    };
    for (const auto &[text, bytes] : cases)
        EXPECT_EQ(gbByteLength(text), bytes) << text.toStdString();
}

// The width table must agree with the codec that writes the bytes, for every BMP character.
TEST(TextRules, GbByteLengthAgreesWithCodecForEveryBmpCharacter)
{
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString text(QChar(static_cast<char16_t>(c)));
        ASSERT_EQ(gbByteLength(text), yw::GbkCodec::encode(text).size()) << "U+" << std::hex << int(c);
    }
}

TEST(TextRules, CutToByteLengthKeepsWholeCharacters)
{
    struct Case {
        QString text;
        int maxBytes;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"中文abc", 3, "中"},
        {"中文abc", 4, "中文"},
        {"中文abc", 100, "中文abc"},
        {"中文", 0, ""},
        {"中文", -5, ""},
        {u"a\U0001F600b"_s, 4, "a"},
        {u"a\U0001F600b"_s, 5, u"a\U0001F600"_s},
        {"", 10, ""},
    };
    for (const Case &c : cases) {
        const QString cut = cutToByteLength(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.expected) << c.text.toStdString() << " / " << c.maxBytes;
        EXPECT_LE(gbByteLength(cut), std::max(c.maxBytes, 0));
    }
}

TEST(TextRules, LogicalTexts)
{
    EXPECT_EQ(logicalText(true), "真");
    EXPECT_EQ(logicalText(false), "假");
    const std::vector<std::pair<QString, bool>> cases = {{"真", true},   {"假", false},   {"", false}, {" 真", false},
                                                         {"真 ", false}, {"真真", false}, {"1", false}};
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(isTrueText(text), expected) << text.toStdString();
}

} // namespace
