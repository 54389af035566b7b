#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace yw::mailheaders
{

// Header texts of outgoing mail. Everything non-ASCII is sent as UTF-8.

// RFC 2047: the text unchanged when it is printable ASCII without "=?", else one or more "=?UTF-8?B?...?=" words
// of at most 75 characters each, split only between whole characters, joined by CRLF and a space.
QByteArray encodeWord(const QString &text);
// RFC 2231: "name*=UTF-8''" followed by the percent-encoded UTF-8 bytes; a plain quoted `name="..."` when the text
// is printable ASCII without quotes or backslashes.
QByteArray encodeParameter(const QByteArray &name, const QString &value);
// A display name and an address, as a From or To header value: `=?UTF-8?B?...?= <a@b>`, `"Name" <a@b>` or just
// `<a@b>` when the name is empty.
QByteArray mailbox(const QString &name, const QString &address);
// RFC 5322 date, e.g. "Mon, 14 Dec 2026 10:30:00 +0800".
QByteArray dateValue(const QDateTime &moment);
// A unique "<random@domain>" for the Message-ID header; the domain is the sender address's.
QByteArray messageId(const QString &senderAddress);

// The display name and the address of a "Name<address>" text; the whole text is the address when it has no "<".
struct NamedAddress {
    QString name;
    QString address;
};
NamedAddress splitNamedAddress(const QString &text);

// Whether an address can go into an SMTP command and a header as it is: not empty, and no control or format
// characters, no white space of any script, no angle brackets, commas or semicolons, any of which could end the
// address early or add another one beside it.
bool isSafeAddress(const QString &address);

} // namespace yw::mailheaders
