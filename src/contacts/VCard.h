#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace yw::vcard
{

// One content line of a card, decoded: the quoted-printable or base64 encoding undone and the text read in its
// charset. Text values keep their vCard escapes until components() or text() takes them apart, since a ";" inside
// a structured value is told from a separator only by its escape.
struct Property {
    QString group;       // "item1" of "item1.TEL", else empty
    QString name;        // upper case: "TEL", "X-QQ"
    QStringList types;   // lower case: TYPE values and the bare parameters of 2.1 ("cell", "home", "pref")
    QStringList params;  // every other parameter as "NAME=value" (name upper case), for the rare caller
    QString value;       // the text, escapes kept; empty for a binary value
    QByteArray binary;   // the bytes of a base64 value (ENCODING=b, BASE64, or a data: URI)
    bool broken = false; // part of the value could not be decoded and was kept as it stood
    // The value is text in a charset this reader does not know, or its bytes are not text in the charset named:
    // value is left empty rather than filled with characters that were never there; charset names the charset.
    bool undecodable = false;
    QString charset;

    bool hasType(const QString &type) const { return types.contains(type); }
    // The value unescaped as one text (\n as a line break, "\," "\;" "\\" as the character).
    QString text() const;
    // The value split at unescaped ";" and each part unescaped: N, ADR, ORG.
    QStringList components() const;
};

struct Card {
    QString version; // "2.1", "3.0", "4.0" or empty when the card has none
    std::vector<Property> properties;

    // The first property of the name; null when there is none.
    const Property *first(const QString &name) const;
};

struct ReadResult {
    std::vector<Card> cards;
    int broken = 0;         // cards that were cut short (no END) or held lines that could not be read
    bool cancelled = false; // the reading was stopped: cards is empty
};

// The longest logical line read; a longer one (a runaway photo, a damaged file) is dropped with its property.
inline constexpr qsizetype MaxLineBytes = 16 * 1024 * 1024;

// The file's text: UTF-16 (little or big endian, with a byte-order mark or recognised by its zero bytes), UTF-8
// with or without a byte-order mark, else GB18030.
QString decodeFile(const QByteArray &bytes);

// Every card between BEGIN:VCARD and END:VCARD, in file order. Folded lines are joined, quoted-printable soft
// line breaks too; a line may end in LF, CRLF, a run of CRs before an LF (as iOS writes) or a lone CR. The file may
// be UTF-16 or a byte encoding; in a byte encoding a value with a CHARSET parameter is read in that charset (through
// ICU), the rest as UTF-8 when the whole file is UTF-8, else as GB18030. A card whose END is missing (the file
// ends, or the next BEGIN comes first) keeps what it has read and counts as broken; so does one with a line that is
// not "name:value". Nothing here fails. When cancel is given and becomes true, reading stops and gives no cards.
ReadResult read(const QByteArray &bytes, const std::atomic<bool> *cancel = nullptr);

// Writing: a property line folded at 75 octets (continuations start with one space), ending in CRLF.
QByteArray foldedLine(const QByteArray &line);
// The text escaped for a value: "\\", "\n", "\,", "\;" (and line breaks as \n).
QString escaped(const QString &text);
// A URI value escaped: only "\\" and line breaks (as \n), so that a web address keeps its commas and semicolons
// as other programs expect them, and no value can end its line.
QString escapedUri(const QString &text);

} // namespace yw::vcard
