#include "platform/CurlSmtpClient.h"

#include "platform/MailHeaders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <mutex>

namespace yw
{

namespace
{
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct SlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct MimeDeleter {
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

void append(Slist &list, const QByteArray &line)
{
    curl_slist *grown = curl_slist_append(list.get(), line.constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}
} // namespace

struct CurlSmtpClient::Handle {
    CURL *curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl); // says QUIT on the connection it keeps
    }
};

CurlSmtpClient::CurlSmtpClient(const QString &extraCaFile) : m_extraCaFile(extraCaFile)
{
    initialiseCurl();
}

CurlSmtpClient::~CurlSmtpClient() = default;

QString CurlSmtpClient::urlFor(const QString &host, int port)
{
    const QString scheme = port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp");
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("%1://%2:%3").arg(scheme, shownHost).arg(port);
}

bool CurlSmtpClient::prepare(const QString &host, int port, const QString &user, const QString &password, int timeoutMs)
{
    m_handle = std::make_unique<Handle>();
    CURL *curl = m_handle->curl = curl_easy_init();
    if (!curl) {
        m_lastError = QStringLiteral("libcurl could not start");
        return false;
    }
    const QByteArray url = urlFor(host, port).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_handle->error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    // A server that stalls in the middle of a message does not hold the send loop for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // TLS before anything else is said: implicit on 465, STARTTLS required on every other port.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_extraCaFile.isEmpty()) {
        // The extra CAs join the system's: the bundle handed to libcurl is the system bundle followed by them.
        QByteArray bundle;
        char *systemBundle = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle)
            bundle = readAll(QString::fromLocal8Bit(systemBundle));
        bundle += '\n' + readAll(m_extraCaFile);
        curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, userBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, passwordBytes.constData());
    return true;
}

bool CurlSmtpClient::connect(const QString &host, int port, const QString &user, const QString &password, int timeoutMs)
{
    disconnect();
    m_lastError.clear();
    if (host.isEmpty() || port <= 0 || port > 65535) {
        m_lastError = QStringLiteral("no server or port");
        return false;
    }
    if (!prepare(host, port, user, password, timeoutMs))
        return false;
    // A NOOP after the greeting, the TLS handshake and the login proves the connection; libcurl keeps it open
    // for the messages that follow on the same handle.
    CURL *curl = m_handle->curl;
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    if (result != CURLE_OK) {
        m_lastError = QString::fromUtf8(curl_easy_strerror(result));
        if (m_handle->error[0])
            m_lastError += QStringLiteral(": ") + QString::fromUtf8(m_handle->error);
        m_handle.reset();
        return false;
    }
    return true;
}

void CurlSmtpClient::addAttachment(const QString &path)
{
    m_attachments << path;
}

void CurlSmtpClient::clearAttachments()
{
    m_attachments.clear();
}

void CurlSmtpClient::disconnect()
{
    m_handle.reset();
}

QString CurlSmtpClient::send(const QString &subject, const QString &body, const QString &recipient,
                             const QString &sender)
{
    if (!m_handle)
        return m_lastError = QStringLiteral("not connected");
    CURL *curl = m_handle->curl;
    m_handle->error[0] = 0;
    const mailheaders::NamedAddress to = mailheaders::splitNamedAddress(recipient);
    const mailheaders::NamedAddress from = mailheaders::splitNamedAddress(sender);
    if (!mailheaders::isSafeAddress(to.address) || !mailheaders::isSafeAddress(from.address))
        return m_lastError = QStringLiteral("address not usable: ") + to.address;

    const QByteArray mailFrom = '<' + from.address.toUtf8() + '>';
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    Slist recipients;
    append(recipients, '<' + to.address.toUtf8() + '>');
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());

    Slist headers;
    append(headers, "Date: " + mailheaders::dateValue(QDateTime::currentDateTime()));
    append(headers, "Message-ID: " + mailheaders::messageId(from.address));
    append(headers, "From: " + mailheaders::mailbox(from.name, from.address));
    append(headers, "To: " + mailheaders::mailbox(to.name, to.address));
    append(headers, "Subject: " + mailheaders::encodeWord(subject));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    Mime mime(curl_mime_init(curl));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    QString crlfBody = body;
    crlfBody.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray bodyBytes = crlfBody.toUtf8();
    curl_mime_data(text, bodyBytes.constData(), size_t(bodyBytes.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "base64");
    for (const QString &path : m_attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK)
            return m_lastError = QStringLiteral("attachment not readable: ") + path;
        curl_mime_filename(part, nullptr); // the name goes into our own headers, encoded
        curl_mime_encoder(part, "base64");
        const QString name = QFileInfo(path).fileName();
        Slist partHeaders;
        append(partHeaders, "Content-Type: application/octet-stream; " + mailheaders::encodeParameter("name", name));
        append(partHeaders, "Content-Disposition: attachment; " + mailheaders::encodeParameter("filename", name));
        curl_mime_headers(part, partHeaders.release(), 1);
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());

    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    if (result == CURLE_OK)
        return {};
    m_lastError = QString::fromUtf8(curl_easy_strerror(result));
    if (m_handle->error[0])
        m_lastError += QStringLiteral(": ") + QString::fromUtf8(m_handle->error);
    if (m_lastError.isEmpty())
        m_lastError = QStringLiteral("not sent");
    return m_lastError;
}

} // namespace yw
