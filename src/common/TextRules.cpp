#include "common/TextRules.h"

#include <array>
#include <vector>

#include <unicode/ucnv.h>

namespace yw::text
{

namespace
{

bool isLineSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == FullWidthSpace;
}

bool isMemoTail(QChar c)
{
    return isLineSpace(c) || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

using WidthTable = std::array<quint8, 0x10000>;

// GB18030 width of every BMP code point, taken from ICU's converter in one pass: the offsets array names the
// source unit of every output byte, so counting offsets gives each character's width.
WidthTable buildWidthTable()
{
    WidthTable table;
    table.fill(2);
    for (int c = 0; c < 0x80; ++c)
        table[c] = 1;
    for (int c = 0xD800; c < 0xE000; ++c)
        table[c] = 1;

    std::vector<UChar> source;
    source.reserve(0x10000);
    for (int c = 0; c < 0x10000; ++c) {
        if (c < 0xD800 || c >= 0xE000)
            source.push_back(static_cast<UChar>(c));
    }

    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("GB18030", &status);
    if (U_FAILURE(status))
        return table;

    std::vector<char> bytes(source.size() * 4);
    std::vector<int32_t> offsets(bytes.size());
    char *target = bytes.data();
    const UChar *input = source.data();
    ucnv_fromUnicode(converter, &target, bytes.data() + bytes.size(), &input, source.data() + source.size(),
                     offsets.data(), true, &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return table;

    std::vector<quint8> counts(source.size(), 0);
    const auto written = static_cast<size_t>(target - bytes.data());
    for (size_t i = 0; i < written; ++i) {
        if (offsets[i] >= 0 && static_cast<size_t>(offsets[i]) < counts.size())
            ++counts[static_cast<size_t>(offsets[i])];
    }
    for (size_t i = 0; i < source.size(); ++i) {
        if (counts[i] > 0)
            table[source[i]] = counts[i];
    }
    return table;
}

const WidthTable &widthTable()
{
    static const WidthTable table = buildWidthTable();
    return table;
}

// Width of the character starting at index i, and how many UTF-16 units it spans.
int charWidth(const QString &text, qsizetype i, int *units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return 4;
    }
    *units = 1;
    return widthTable()[c.unicode()];
}

} // namespace

QString trimLine(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLineSpace(text.at(begin)))
        ++begin;
    while (end > begin && isLineSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimMemoEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isMemoTail(text.at(end - 1)))
        --end;
    return text.left(end);
}

QString removeAllSpaces(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isLineSpace(c))
            result.append(c);
    }
    return result;
}

QString toHalfWidth(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(static_cast<char16_t>(u - 0xFEE0));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return result;
}

int gbByteLength(const QString &text)
{
    int length = 0;
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        length += charWidth(text, i, &units);
        i += units;
    }
    return length;
}

QString cutToByteLength(const QString &text, int maxBytes)
{
    int length = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        int units = 1;
        const int width = charWidth(text, i, &units);
        if (length + width > maxBytes)
            break;
        length += width;
        i += units;
    }
    return text.left(i);
}

QString logicalText(bool value)
{
    return value ? QStringLiteral("真") : QStringLiteral("假");
}

bool isTrueText(const QString &text)
{
    return text == QStringLiteral("真");
}

} // namespace yw::text
