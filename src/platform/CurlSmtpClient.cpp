#include "platform/CurlSmtpClient.h"

#include "platform/MailHeaders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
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

// What the TLS handshake showed of the server's certificate.
struct CertificateSeen {
    QString subject;
    bool chainFailed = false; // the certificate does not lead to a trusted authority
};

constexpr int MaxSubjectLength = 200;

// The subject as "CN=...,O=..." with UTF-8 kept; the certificate comes from outside, so only printable characters
// are kept and the text is bounded.
QString subjectText(X509 *certificate)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (!bio)
        return {};
    X509_NAME_print_ex(bio, X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const QString raw = QString::fromUtf8(data, qsizetype(std::min<long>(length, 4 * MaxSubjectLength)));
    BIO_free(bio);
    QString shown;
    for (const QChar c : raw) {
        if (c.isPrint() && shown.size() < MaxSubjectLength)
            shown += c;
    }
    return shown;
}

int certificateSlot()
{
    static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return slot;
}

// Watches OpenSSL's own verdict on each certificate of the chain without changing it: what it returns is what
// OpenSSL decided.
int watchVerification(int preverifyOk, X509_STORE_CTX *store)
{
    auto *ssl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto *seen =
        ssl ? static_cast<CertificateSeen *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), certificateSlot())) : nullptr;
    if (seen) {
        if (X509 *leaf = X509_STORE_CTX_get0_cert(store))
            seen->subject = subjectText(leaf);
        if (!preverifyOk)
            seen->chainFailed = true;
    }
    return preverifyOk;
}

// Called by libcurl after it has set up the TLS context (verification mode included) and before the handshake.
CURLcode prepareTlsContext(CURL *, void *sslContext, void *seen)
{
    auto *context = static_cast<SSL_CTX *>(sslContext);
    SSL_CTX_set_ex_data(context, certificateSlot(), seen);
    SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), watchVerification);
    return CURLE_OK;
}

SmtpFailure failureOf(CURLcode code, const CertificateSeen &seen)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return SmtpFailure::HostUnknown;
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return SmtpFailure::NoAnswer;
    case CURLE_USE_SSL_FAILED:
        return SmtpFailure::NoEncryption;
    case CURLE_SSL_CONNECT_ERROR:
        return SmtpFailure::TlsFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
        return seen.chainFailed ? SmtpFailure::CertificateUntrusted : SmtpFailure::CertificateWrongHost;
    case CURLE_SSL_CACERT_BADFILE:
        return SmtpFailure::CaFileUnusable;
    case CURLE_LOGIN_DENIED:
        return SmtpFailure::LoginRefused;
    default:
        return SmtpFailure::Other;
    }
}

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
    CertificateSeen seen;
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

std::optional<QByteArray> CurlSmtpClient::readCaFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCaFileBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(MaxCaFileBytes + 1);
    if (bytes.size() > MaxCaFileBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.contains("-----BEGIN CERTIFICATE-----"))
        return bytes;
    // A DER certificate is one ASN.1 SEQUENCE; TLS libraries read it as PEM with lines of 64 characters.
    if (bytes.size() < 16 || quint8(bytes.at(0)) != 0x30)
        return std::nullopt;
    const QByteArray base64 = bytes.toBase64();
    QByteArray pem = "-----BEGIN CERTIFICATE-----\n";
    for (qsizetype i = 0; i < base64.size(); i += 64)
        pem += base64.mid(i, 64) + '\n';
    return pem + "-----END CERTIFICATE-----\n";
}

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
        m_lastFailure = SmtpFailure::Other;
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
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, prepareTlsContext);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &m_handle->seen);
    if (!m_extraCaFile.isEmpty()) {
        const std::optional<QByteArray> extra = readCaFile(m_extraCaFile);
        if (!extra) {
            m_lastError = QStringLiteral("extra CA file not usable");
            m_lastFailure = SmtpFailure::CaFileUnusable;
            return false;
        }
        // The extra CAs join the system's: the bundle handed to libcurl is the system bundle followed by them.
        QByteArray bundle;
        char *systemBundle = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle)
            bundle = readAll(QString::fromLocal8Bit(systemBundle));
        bundle += '\n' + *extra;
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
    m_lastFailure = SmtpFailure::None;
    m_certificateSubject.clear();
    if (host.isEmpty() || port <= 0 || port > 65535) {
        m_lastError = QStringLiteral("no server or port");
        m_lastFailure = SmtpFailure::NoAnswer;
        return false;
    }
    if (!prepare(host, port, user, password, timeoutMs)) {
        m_handle.reset();
        return false;
    }
    // A NOOP after the greeting, the TLS handshake and the login proves the connection; libcurl keeps it open
    // for the messages that follow on the same handle.
    CURL *curl = m_handle->curl;
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    m_certificateSubject = m_handle->seen.subject;
    if (result != CURLE_OK) {
        m_lastFailure = failureOf(result, m_handle->seen);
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
