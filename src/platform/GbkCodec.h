#pragma once

#include <QByteArray>
#include <QString>

namespace yw
{

// GBK text as the settings file and the reference pages hold it. Encoding writes GB18030, which is GBK for every
// character GBK has and four-byte sequences for the rest, so no character is lost; a lone surrogate becomes "?".
// Decoding reads GB18030 and plain GBK alike (GBK's single byte 0x80 is the euro sign); bytes that are neither
// become U+FFFD. Thread-safe. ok, when given, is false only when the converter itself failed; the result is then
// empty and must not be taken for the text.
class GbkCodec
{
public:
    static QByteArray encode(const QString &text, bool *ok = nullptr);
    static QString decode(const QByteArray &bytes, bool *ok = nullptr);
};

} // namespace yw
