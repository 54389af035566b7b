#pragma once

#include <QString>

namespace yw
{

// Why a connection could not be made, as far as the client can tell.
enum class SmtpFailure {
    None,
    HostUnknown,          // the server's name does not resolve
    NoAnswer,             // nothing answers at that host and port, or it answers too late
    NoEncryption,         // the server offers no STARTTLS
    TlsFailed,            // the TLS handshake failed (for example TLS spoken to a plain port or the reverse)
    CertificateUntrusted, // the certificate is not signed by a trusted authority
    CertificateWrongHost, // a trusted certificate, but issued for another host name
    CaFileUnusable,       // the extra authority file cannot be read or holds no certificate
    LoginRefused,         // the server refused the login name or the password
    SenderUnusable,       // the sender address is not one we send from (decided before any connection)
    Other,
};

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

    // A file of further certificate authorities (PEM or DER) trusted beside the system's, for the connections
    // that follow. Clients that cannot use one ignore it.
    virtual void setExtraCaFile(const QString &path) { (void)path; }
    // Why the last connect failed; None after a successful one.
    virtual SmtpFailure lastFailure() const { return SmtpFailure::Other; }
    // The subject of the certificate the server showed on the last connect, when it could be read (plain text,
    // bounded); empty otherwise.
    virtual QString certificateSubject() const { return {}; }
};

} // namespace yw
