#pragma once

#include <QString>

// Text rules shared by every page: trimming of edit-box text, half-width conversion and the GB18030 byte
// lengths in which the record's text fields are measured.
namespace yw::text
{

inline constexpr QChar FullWidthSpace = QChar(0x3000);

// Text from a one-line box: leading and trailing ASCII and full-width spaces removed.
QString trimLine(const QString &text);
// Text from a multi-line box: trailing ASCII and full-width spaces, tabs and line breaks removed; the start is
// kept as typed.
QString trimMemoEnd(const QString &text);
// Every ASCII and full-width space removed.
QString removeAllSpaces(const QString &text);
// Full-width forms U+FF01..U+FF5E become their ASCII counterparts and U+3000 becomes an ASCII space.
QString toHalfWidth(const QString &text);

// Length in GB18030 bytes: 1 for ASCII, 2 for every character GBK has, 4 for the rest (supplementary
// characters included). A lone surrogate counts 1, as the codec writes it as "?". Thread-safe.
int gbByteLength(const QString &text);
// The longest prefix of the text whose GB18030 length is at most maxBytes; never splits a surrogate pair.
QString cutToByteLength(const QString &text, int maxBytes);

// Logical values written as text.
QString logicalText(bool value);
// True only for exactly "真".
bool isTrueText(const QString &text);

} // namespace yw::text
