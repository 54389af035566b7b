#include "contacts/VCard.h"

#include "platform/GbkCodec.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <memory>
#include <optional>

namespace yw::vcard
{

namespace
{

// Undoes quoted-printable: "=XX" becomes the byte, "=" at the end of the text (a soft break left over) goes. A
// sequence that is not two hex digits stays as it stood and marks the value broken.
QByteArray fromQuotedPrintable(QByteArrayView in, bool *broken)
{
    QByteArray out;
    out.reserve(in.size());
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c != '=') {
            out.append(c);
            continue;
        }
        if (i + 1 == in.size())
            break;
        const int high = i + 2 < in.size() ? hex(in.at(i + 1)) : -1;
        const int low = i + 2 < in.size() ? hex(in.at(i + 2)) : -1;
        if (high < 0 || low < 0) {
            *broken = true;
            out.append(c);
            continue;
        }
        out.append(char(high * 16 + low));
        i += 2;
    }
    return out;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

bool isGbName(const QString &lowerName)
{
    return lowerName == u"gb2312" || lowerName == u"gbk" || lowerName == u"gb18030" || lowerName == u"gb-2312" ||
           lowerName == u"cp936" || lowerName == u"x-gbk" || lowerName == u"euc-cn";
}

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

// Bytes in a named charset: the Chinese ones through the GB18030 codec, UTF-8 through Qt (a bad sequence becomes
// U+FFFD and marks the value broken), every other charset through ICU's converters. None when ICU does not know the
// charset or the bytes are not text in it: guessing would store characters that were never there.
std::optional<QString> decodeCharset(QByteArrayView bytes, const QString &charset, bool *broken)
{
    const QString name = charset.toLower();
    if (isGbName(name))
        return GbkCodec::decode(bytes.toByteArray());
    if (name == u"utf-8" || name == u"utf8") {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            *broken = true;
        return text;
    }
    if (bytes.isEmpty())
        return QString();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset.toLatin1().constData(), &status));
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // A byte gives at most two UTF-16 units (a character outside the basic plane); one more for the terminator.
    QString text(bytes.size() * 2 + 1, Qt::Uninitialized);
    const int32_t written = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                                          bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(written);
    return text;
}

// How the reading of one file decodes the text that names no charset.
struct FileText {
    bool utf8 = true;     // else GB18030
    bool unicode = false; // the file was UTF-16: every value is Unicode already, whatever CHARSET it names

    QString decode(QByteArrayView bytes) const
    {
        if (isAscii(bytes))
            return QString::fromLatin1(bytes);
        return utf8 ? QString::fromUtf8(bytes) : GbkCodec::decode(bytes.toByteArray());
    }
};

// A value that names its charset. A value whose bytes are not text in it but are UTF-8 (a writer that names one
// charset and writes another) is read as UTF-8; one that is neither is undecodable.
void decodeNamed(Property &p, QByteArrayView bytes, const QString &charset)
{
    if (std::optional<QString> text = decodeCharset(bytes, charset, &p.broken)) {
        p.value = std::move(*text);
        return;
    }
    if (bytes.isValidUtf8()) {
        p.value = QString::fromUtf8(bytes);
        return;
    }
    p.undecodable = true;
    p.charset = charset;
}

bool isBinaryEncoding(const QString &encoding)
{
    const QString e = encoding.toLower();
    return e == u"b" || e == u"base64";
}

// Base64 read as leniently as other readers do: white space anywhere and surplus "=" at the end are ignored, missing
// padding is supplied. Anything else that is not base64 leaves no bytes and marks the value broken.
QByteArray fromBase64(QByteArrayView text, bool *broken)
{
    QByteArray ascii;
    ascii.reserve(text.size() + 3);
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            ascii.append(c);
    while (ascii.endsWith('='))
        ascii.chop(1);
    if (ascii.size() % 4 == 1) {
        // One character left over holds no whole byte.
        *broken = true;
        ascii.chop(1);
    }
    while (ascii.size() % 4 != 0)
        ascii.append('=');
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *broken = true;
        return {};
    }
    return *decoded;
}

// Splits "name;params:value" at the first colon outside quotes. False when there is no colon. The separators are
// ASCII, which no trail byte of the multi-byte charsets met here (GBK, Big5, Shift_JIS) can be.
bool splitLine(QByteArrayView line, QByteArrayView *head, QByteArrayView *value)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted) {
            *head = line.first(i);
            *value = line.sliced(i + 1);
            return true;
        }
    }
    return false;
}

// The parts of "NAME;P1;P2=a,b" at semicolons outside quotes.
QStringList splitHead(const QString &head)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar c : head) {
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (c == u';' && !quoted) {
            parts.append(part);
            part.clear();
        } else {
            part.append(c);
        }
    }
    parts.append(part);
    return parts;
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && qstrnicmp(text.data(), prefix.size(), prefix.data(), prefix.size()) == 0;
}

bool containsNoCase(QByteArrayView text, QByteArrayView part)
{
    for (qsizetype i = 0; i + part.size() <= text.size(); ++i)
        if (qstrnicmp(text.data() + i, part.size(), part.data(), part.size()) == 0)
            return true;
    return false;
}

std::optional<Property> parseProperty(QByteArrayView line, const FileText &file)
{
    QByteArrayView headBytes, value;
    if (!splitLine(line, &headBytes, &value))
        return std::nullopt;
    QStringList parts = splitHead(file.decode(headBytes));
    Property p;
    QString name = parts.takeFirst().trimmed();
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
        p.group = name.left(dot);
        name = name.mid(dot + 1);
    }
    p.name = name.toUpper();
    if (p.name.isEmpty())
        return std::nullopt;
    QString encoding, charset;
    for (const QString &raw : parts) {
        const QString param = raw.trimmed();
        if (param.isEmpty())
            continue;
        const qsizetype eq = param.indexOf(u'=');
        if (eq < 0) {
            // 2.1 writes bare parameters: a type, or an encoding.
            const QString bare = param.toLower();
            if (bare == u"quoted-printable" || bare == u"base64")
                encoding = bare;
            else
                p.types.append(bare);
            continue;
        }
        const QString key = param.left(eq).trimmed().toUpper();
        const QString v = param.mid(eq + 1).trimmed();
        if (key == u"TYPE") {
            for (const QString &t : v.split(u',', Qt::SkipEmptyParts))
                p.types.append(t.trimmed().toLower());
        } else if (key == u"ENCODING") {
            encoding = v.toLower();
        } else if (key == u"CHARSET") {
            charset = v;
        } else {
            p.params.append(key + u'=' + v);
        }
    }
    if (encoding == u"quoted-printable") {
        const QByteArray bytes = fromQuotedPrintable(value, &p.broken);
        if (charset.isEmpty()) {
            // Old phones leave the charset out: UTF-8 when the bytes are UTF-8, else the Chinese codepage.
            p.value = bytes.isValidUtf8() ? QString::fromUtf8(bytes) : GbkCodec::decode(bytes);
        } else {
            decodeNamed(p, bytes, charset);
        }
    } else if (isBinaryEncoding(encoding)) {
        p.binary = fromBase64(value, &p.broken);
    } else if ((p.name == u"PHOTO" || p.name == u"LOGO" || p.name == u"SOUND" || p.name == u"KEY") &&
               startsWithNoCase(value, "data:") &&
               containsNoCase(value.first(qMax<qsizetype>(value.indexOf(','), 0)), ";base64")) {
        // 4.0 gives binaries as data: URIs; a web page may be one too, and stays text.
        p.binary = fromBase64(value.sliced(value.indexOf(',') + 1), &p.broken);
    } else if (!charset.isEmpty() && !file.unicode && !file.utf8 && !isAscii(value)) {
        // 2.1 may write a value's own charset as raw bytes ("CHARSET=SHIFT_JIS:…"). In a file that is UTF-8 as a
        // whole, the bytes are UTF-8 whatever the label says.
        decodeNamed(p, value, charset);
    } else {
        p.value = file.decode(value);
    }
    return p;
}

bool isQuotedPrintable(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && containsNoCase(line.first(colon), "QUOTED-PRINTABLE");
}

// Recognises UTF-16: by its byte-order mark, else by its zero bytes (text in UTF-16 holds ASCII characters, each with
// a zero byte on the same side). Returns the bytes of the mark, or -1 when the text is not UTF-16.
qsizetype utf16Start(const QByteArray &bytes, bool *bigEndian)
{
    if (bytes.startsWith("\xFF\xFE")) {
        *bigEndian = false;
        return 2;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        *bigEndian = true;
        return 2;
    }
    // A card file that begins as one in ASCII is no UTF-16, whatever zero bytes its values hold.
    if (startsWithNoCase(bytes, "BEGIN:VCARD"))
        return -1;
    const qsizetype sample = qMin<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    if (sample < 2)
        return -1;
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < sample; i += 2) {
        evenZeros += bytes.at(i) == 0;
        oddZeros += bytes.at(i + 1) == 0;
    }
    const qsizetype units = sample / 2;
    if (oddZeros * 20 >= units && evenZeros * 4 <= oddZeros) {
        *bigEndian = false;
        return 0;
    }
    if (evenZeros * 20 >= units && oddZeros * 4 <= evenZeros) {
        *bigEndian = true;
        return 0;
    }
    return -1;
}

QString fromUtf16(const QByteArray &bytes, qsizetype start, bool bigEndian)
{
    // The mark, if any, is skipped already; a second one is text.
    QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes).sliced(start));
}

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            out.append(next == u'n' || next == u'N' ? QChar(u'\n') : next);
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace

QString Property::text() const
{
    return unescape(value);
}

QStringList Property::components() const
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == u'\\') {
            ++i;
        } else if (value.at(i) == u';') {
            parts.append(unescape(QStringView(value).mid(start, i - start)));
            start = i + 1;
        }
    }
    parts.append(unescape(QStringView(value).mid(start)));
    return parts;
}

const Property *Card::first(const QString &name) const
{
    for (const Property &p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

QString decodeFile(const QByteArray &bytes)
{
    // UTF-8's mark first: text in UTF-8 may hold zero bytes of its own.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    bool bigEndian = false;
    if (const qsizetype start = utf16Start(bytes, &bigEndian); start >= 0)
        return fromUtf16(bytes, start, bigEndian);
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return GbkCodec::decode(bytes);
}

ReadResult read(const QByteArray &bytes, const std::atomic<bool> *cancel)
{
    ReadResult result;
    // The lines are read as bytes, so that a value naming its own charset can be decoded from its own bytes. UTF-16
    // is made UTF-8 first.
    FileText file;
    QByteArray body;
    bool bigEndian = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        body = bytes.sliced(3);
    } else if (const qsizetype start = utf16Start(bytes, &bigEndian); start >= 0) {
        body = fromUtf16(bytes, start, bigEndian).toUtf8();
        file.unicode = true;
    } else {
        body = bytes;
        file.utf8 = body.isValidUtf8();
    }

    std::optional<Card> card;
    bool cardBroken = false;
    auto closeCard = [&](bool complete) {
        if (!card)
            return;
        if (!complete || cardBroken)
            ++result.broken;
        result.cards.push_back(std::move(*card));
        card.reset();
        cardBroken = false;
    };
    auto take = [&](QByteArrayView line, bool tooLong) {
        if (tooLong) {
            cardBroken = true;
            return;
        }
        if (line.trimmed().isEmpty())
            return;
        std::optional<Property> p = parseProperty(line, file);
        if (!p) {
            if (card)
                cardBroken = true;
            return;
        }
        if (p->name == u"BEGIN" && p->value.trimmed().compare(QStringLiteral("VCARD"), Qt::CaseInsensitive) == 0) {
            closeCard(false);
            card.emplace();
            return;
        }
        if (!card)
            return;
        if (p->name == u"END") {
            closeCard(true);
            return;
        }
        if (p->name == u"VERSION") {
            card->version = p->value.trimmed();
            return;
        }
        if (p->broken)
            cardBroken = true;
        card->properties.push_back(std::move(*p));
    };

    const char *data = body.constData();
    const qsizetype size = body.size();
    QByteArray logical;
    bool tooLong = false;
    bool started = false;
    unsigned lineCount = 0;
    for (qsizetype pos = 0; pos < size;) {
        if (cancel && (++lineCount & 0xFF) == 0 && cancel->load(std::memory_order_relaxed))
            return {{}, 0, true};
        // One physical line; a run of CRs before an LF ends it once (iOS writes CR CR LF), a lone CR too.
        qsizetype end = pos;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArrayView line(data + pos, end - pos);
        if (end == size) {
            pos = size;
        } else if (data[end] == '\n') {
            pos = end + 1;
        } else {
            qsizetype crs = end;
            while (crs < size && data[crs] == '\r')
                ++crs;
            pos = crs < size && data[crs] == '\n' ? crs + 1 : end + 1;
        }

        const bool folded = started && !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t');
        const bool softBreak = started && !folded && logical.endsWith('=') && isQuotedPrintable(logical);
        if (folded || softBreak) {
            if (tooLong || logical.size() + line.size() > MaxLineBytes) {
                logical.clear();
                tooLong = true;
                continue;
            }
            // A quoted-printable soft break may also come as a folded line.
            if (softBreak || (logical.endsWith('=') && isQuotedPrintable(logical)))
                logical.chop(1);
            logical.append(folded ? line.sliced(1) : line);
            continue;
        }
        if (started)
            take(logical, tooLong);
        tooLong = line.size() > MaxLineBytes;
        logical.resize(0);
        if (!tooLong)
            logical.append(line);
        started = true;
    }
    if (started)
        take(logical, tooLong);
    closeCard(false);
    if (cancel && cancel->load(std::memory_order_relaxed))
        return {{}, 0, true};
    return result;
}

QByteArray foldedLine(const QByteArray &line)
{
    constexpr int Octets = 75;
    QByteArray out;
    out.reserve(line.size() + line.size() / Octets * 3 + 2);
    qsizetype start = 0;
    int room = Octets;
    while (line.size() - start > room) {
        qsizetype end = start + room;
        // Never between the bytes of one UTF-8 character.
        while (end > start && (uchar(line.at(end)) & 0xC0) == 0x80)
            --end;
        out.append(line.constData() + start, end - start);
        out.append("\r\n ");
        start = end;
        room = Octets - 1;
    }
    out.append(line.constData() + start, line.size() - start);
    out.append("\r\n");
    return out;
}

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u',':
            out += QStringLiteral("\\,");
            break;
        case u';':
            out += QStringLiteral("\\;");
            break;
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += QStringLiteral("\\n");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QString escapedUri(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += QStringLiteral("\\n");
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace yw::vcard
