#include "platform/MailHeaders.h"

#include <QLocale>
#include <QRandomGenerator>

namespace yw::mailheaders
{

namespace
{
bool isPlainAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return !text.contains(QLatin1String("=?"));
}

bool needsQuoting(const QString &text)
{
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    for (QChar c : text) {
        if (specials.contains(c))
            return true;
    }
    return false;
}
} // namespace

QByteArray encodeWord(const QString &text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    // 75 characters per word: "=?UTF-8?B?" and "?=" take 12, leaving 63 for base64, i.e. at most 45 bytes.
    constexpr int MaxBytes = 45;
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > MaxBytes)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return out;
}

QByteArray encodeParameter(const QByteArray &name, const QString &value)
{
    if (isPlainAscii(value) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\\')))
        return name + "=\"" + value.toLatin1() + '"';
    return name + "*=UTF-8''" + value.toUtf8().toPercentEncoding();
}

QByteArray mailbox(const QString &name, const QString &address)
{
    QByteArray angle = '<' + address.toUtf8() + '>';
    if (name.isEmpty())
        return angle;
    if (!isPlainAscii(name))
        return encodeWord(name) + ' ' + angle;
    if (needsQuoting(name)) {
        QString quoted = name;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return '"' + quoted.toLatin1() + "\" " + angle;
    }
    return name.toLatin1() + ' ' + angle;
}

QByteArray dateValue(const QDateTime &moment)
{
    const QLocale c = QLocale::c();
    const int offset = moment.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(moment, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray messageId(const QString &senderAddress)
{
    QString domain = senderAddress.section(QLatin1Char('@'), 1);
    if (domain.isEmpty() || !isPlainAscii(domain))
        domain = QStringLiteral("localhost");
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), 4);
    return '<' + random.toHex() + '@' + domain.toLatin1() + '>';
}

NamedAddress splitNamedAddress(const QString &text)
{
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    if (open < 0)
        return {{}, text.trimmed()};
    QString address = text.mid(open + 1);
    if (address.endsWith(QLatin1Char('>')))
        address.chop(1);
    return {text.left(open).trimmed(), address.trimmed()};
}

bool isSafeAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    static const QString delimiters = QStringLiteral("<>,;");
    for (QChar c : address) {
        const QChar::Category category = c.category();
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c.isSpace() || delimiters.contains(c) ||
            category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

} // namespace yw::mailheaders
