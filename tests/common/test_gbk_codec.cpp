#include "platform/GbkCodec.h"

#include <gtest/gtest.h>

#include <vector>

using yw::GbkCodec;

using namespace Qt::StringLiterals;

namespace
{

TEST(GbkCodec, EncodesGbkAndGb18030Bytes)
{
    const std::vector<std::pair<QString, QByteArray>> cases = {
        {"abc", "abc"},
        {"中文", "\xD6\xD0\xCE\xC4"},
        {u"\u20AC"_s, "\xA2\xE3"},
        {u"\U00020000"_s, "\x95\x32\x82\x36"},
        {QString(QChar(0xDC00)), "?"},
        {"", ""},
    };
    for (const auto &[text, bytes] : cases) {
        bool ok = false;
        EXPECT_EQ(GbkCodec::encode(text, &ok), bytes) << text.toStdString();
        EXPECT_TRUE(ok);
    }
}

TEST(GbkCodec, DecodesGb18030AndPlainGbk)
{
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"\xD6\xD0\xCE\xC4 ok", "中文 ok"},
        {"\x95\x32\x82\x36", u"\U00020000"_s},
        {"\x80", u"\u20AC"_s}, // GBK's euro sign
        {"a\x80"
         "b",
         u"a\u20ACb"_s},
        {"a\xFF"
         "b",
         u"a\uFFFDb"_s},       // neither GBK nor GB18030
        {"\xD6", u"\uFFFD"_s}, // cut off in the middle of a character
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(GbkCodec::decode(bytes), text) << bytes.toHex().toStdString();
}

TEST(GbkCodec, RoundTripsEveryKindOfCharacter)
{
    const QString text = u"缘网簿 ABC 123 \u3000\uFF21 é € \uD55C \U0001F600 ▲■◎◇□⊙、\r\n"_s;
    EXPECT_EQ(GbkCodec::decode(GbkCodec::encode(text)), text);
}

} // namespace
