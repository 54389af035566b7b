#pragma once

#include <QString>

// The separators of the memo lists. Entries are written field by field, each field followed by "■" and each entry
// closed by "◎"; goods lines inside an order use "◇" and "□" the same way; file references stand for the
// related-files folder with "⊙". The format has no escape, so none of these characters may ever reach a list
// field: editors refuse them as they are typed or pasted, and texts arriving another way (an import) are cleaned
// before they are encoded.
namespace yw::listsep
{

inline constexpr QChar Field = QChar(0x25A0);     // "■"
inline constexpr QChar Entry = QChar(0x25CE);     // "◎"
inline constexpr QChar LineField = QChar(0x25C7); // "◇"
inline constexpr QChar LineEnd = QChar(0x25A1);   // "□"
inline constexpr QChar Folder = QChar(0x2299);    // "⊙"

// The five separators as one text, for messages and tests.
QString all();

bool isSeparator(QChar c);
bool containsSeparator(const QString &text);
// The text without any separator; the other characters keep their order.
QString removeSeparators(const QString &text);

} // namespace yw::listsep
