#pragma once

#include "platform/SmtpClient.h"

#include <QStringList>

#include <memory>

namespace yw
{

// SmtpClient over libcurl. The transport is always encrypted: port 465 speaks TLS from the first byte, every other
// port must offer STARTTLS before the login, and a server that does not is refused before any password is sent.
// The server's certificate and host name are checked against the system's trusted CAs, to which a file of further
// CAs (PEM) may be added; nothing turns the checks off.
class CurlSmtpClient : public SmtpClient
{
public:
    explicit CurlSmtpClient(const QString &extraCaFile = {});
    ~CurlSmtpClient() override;

    bool connect(const QString &host, int port, const QString &user, const QString &password, int timeoutMs) override;
    void addAttachment(const QString &path) override;
    QString send(const QString &subject, const QString &body, const QString &recipient, const QString &sender) override;
    void clearAttachments() override;
    void disconnect() override;

    // The reason of the last failed connect or send, for logs and tests.
    QString lastError() const { return m_lastError; }
    // The URL a host and port are reached with: "smtps://" for 465, else "smtp://".
    static QString urlFor(const QString &host, int port);

private:
    struct Handle;
    bool prepare(const QString &host, int port, const QString &user, const QString &password, int timeoutMs);

    std::unique_ptr<Handle> m_handle;
    QString m_extraCaFile;
    QStringList m_attachments;
    QString m_lastError;
};

} // namespace yw
