#pragma once

#include "platform/SmtpClient.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <optional>

namespace yw
{

// SmtpClient over libcurl. The transport is always encrypted: port 465 speaks TLS from the first byte, every other
// port must offer STARTTLS before the login, and a server that does not is refused before any password is sent.
// The server's certificate and host name are checked against the system's trusted CAs, to which a file of further
// CAs (PEM or DER) may be added; nothing turns the checks off. Nothing the connection says is logged: the protocol
// lines carry the login.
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
    void setExtraCaFile(const QString &path) override { m_extraCaFile = path; }
    SmtpFailure lastFailure() const override { return m_lastFailure; }
    QString certificateSubject() const override { return m_certificateSubject; }

    // The largest file of extra CAs read.
    static constexpr qint64 MaxCaFileBytes = 1024 * 1024;
    // The certificates of a CA file as PEM: a PEM file as it is, a single DER certificate wrapped as PEM; no value
    // when the file cannot be read, is larger than MaxCaFileBytes or holds neither.
    static std::optional<QByteArray> readCaFile(const QString &path);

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
    SmtpFailure m_lastFailure = SmtpFailure::None;
    QString m_certificateSubject;
};

} // namespace yw
