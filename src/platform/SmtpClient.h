#pragma once

#include <QString>

namespace yw
{

// What the bulk-mail send loop needs of an SMTP client. One object carries one connection at a time.
class SmtpClient
{
public:
    virtual ~SmtpClient() = default;

    // Opens the connection and logs in; false when the server cannot be reached, offers no safe transport, shows
    // a certificate that does not check, or refuses the login.
    virtual bool connect(const QString &host, int port, const QString &user, const QString &password,
                         int timeoutMs) = 0;
    // Queues a file for every message sent on this connection until the attachments are cleared.
    virtual void addAttachment(const QString &path) = 0;
    // Sends one plain-text message with the queued attachments. Recipient and sender are each a display name
    // followed by the address in angle brackets. Returns an error text, empty exactly when the server accepted
    // the message.
    virtual QString send(const QString &subject, const QString &body, const QString &recipient,
                         const QString &sender) = 0;
    virtual void clearAttachments() = 0;
    virtual void disconnect() = 0;
};

} // namespace yw
