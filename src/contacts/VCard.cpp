#include "contacts/VCard.h"

#include "platform/GbkCodec.h"

#include <QStringDecoder>

namespace yw::vcard
{

namespace
{

// Undoes quoted-printable: "=XX" becomes the byte, "=" at the end of the text (a soft break left over) goes. A
// sequence that is not two hex digits stays as it stood and marks the value broken.
QByteArray fromQuotedPrintable(const QByteArray &in, bool *broken)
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

// Bytes in a named charset: the Chinese ones through the GB18030 codec, the rest through Qt (UTF-8 when Qt does not
// know the name).
QString decodeCharset(const QByteArray &bytes, const QString &charset, bool *broken)
{
    const QString name = charset.toLower();
    if (name == u"gb2312" || name == u"gbk" || name == u"gb18030" || name == u"gb-2312" || name == u"cp936")
        return GbkCodec::decode(bytes);
    auto encoding = QStringConverter::encodingForName(charset.toLatin1().constData());
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        *broken = true;
    return text;
}

bool isBinaryEncoding(const QString &encoding)
{
    const QString e = encoding.toLower();
    return e == u"b" || e == u"base64";
}

QByteArray fromBase64(const QString &text, bool *broken)
{
    QByteArray ascii = text.toLatin1();
    ascii.replace(' ', QByteArray()).replace('\t', QByteArray());
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *broken = true;
        return {};
    }
    return *decoded;
}

// Splits "name;params:value" at the first colon outside quotes. False when there is no colon.
bool splitLine(const QString &line, QString *head, QString *value)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (c == u':' && !quoted) {
            *head = line.left(i);
            *value = line.mid(i + 1);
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

std::optional<Property> parseProperty(const QString &line)
{
    QString head, value;
    if (!splitLine(line, &head, &value))
        return std::nullopt;
    QStringList parts = splitHead(head);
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
        const QByteArray bytes = fromQuotedPrintable(value.toLatin1(), &p.broken);
        if (charset.isEmpty()) {
            // Old phones leave the charset out: UTF-8 when the bytes are UTF-8, else the Chinese codepage.
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            p.value = utf8.decode(bytes);
            if (utf8.hasError())
                p.value = GbkCodec::decode(bytes);
        } else {
            p.value = decodeCharset(bytes, charset, &p.broken);
        }
    } else if (isBinaryEncoding(encoding)) {
        p.binary = fromBase64(value, &p.broken);
    } else if (value.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive) &&
               value.left(value.indexOf(u',')).contains(QStringLiteral(";base64"), Qt::CaseInsensitive)) {
        // 4.0 gives binaries as data: URIs.
        p.binary = fromBase64(value.mid(value.indexOf(u',') + 1), &p.broken);
    } else {
        p.value = value;
    }
    return p;
}

bool isQuotedPrintable(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    return colon > 0 && line.left(colon).contains(QStringLiteral("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
}

// A text split at line breaks of any kind.
QStringList physicalLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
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
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return GbkCodec::decode(body);
}

ReadResult read(const QByteArray &bytes)
{
    ReadResult result;
    const QStringList lines = physicalLines(decodeFile(bytes));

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
    auto take = [&](const QString &line, bool tooLong) {
        if (tooLong) {
            cardBroken = true;
            return;
        }
        if (line.trimmed().isEmpty())
            return;
        std::optional<Property> p = parseProperty(line);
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

    QString logical;
    bool tooLong = false;
    bool started = false;
    for (const QString &line : lines) {
        const bool folded = started && !line.isEmpty() && (line.at(0) == u' ' || line.at(0) == u'\t');
        const bool softBreak = started && !folded && logical.endsWith(u'=') && isQuotedPrintable(logical);
        if (folded || softBreak) {
            if (tooLong || logical.size() + line.size() > MaxLineBytes) {
                logical.clear();
                tooLong = true;
                continue;
            }
            // A quoted-printable soft break may also come as a folded line.
            if (softBreak || (logical.endsWith(u'=') && isQuotedPrintable(logical)))
                logical.chop(1);
            logical += folded ? QStringView(line).mid(1) : QStringView(line);
            continue;
        }
        if (started)
            take(logical, tooLong);
        tooLong = line.size() > MaxLineBytes;
        logical = tooLong ? QString() : line;
        started = true;
    }
    if (started)
        take(logical, tooLong);
    closeCard(false);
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

} // namespace yw::vcard
