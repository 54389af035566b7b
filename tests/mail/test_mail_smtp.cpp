// The SMTP client and the send loop against a real server on 127.0.0.1 with STARTTLS and a login, using a test CA
// made in the run. What arrived is read from the server's log, decoded by Python's own email package.
#include "SmtpTestServer.h"

#include "mail/SendLoop.h"
#include "platform/CurlSmtpClient.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace yw;
using namespace yw::test;

namespace
{

struct Recorder {
    QStringList progress;
    QList<int> waits;
    int connectFailures = 0;
    SendHooks hooks()
    {
        return {[this](const QString &text) { progress << text; }, [this] { ++connectFailures; },
                [this](int ms) { waits << ms; }, nullptr};
    }
};

SendJob jobFor(int port, int count, const QString &body = mailrules::Placeholder + QStringLiteral("，您好！\r\n正文"))
{
    SendJob job;
    for (int i = 1; i <= count; ++i)
        job.pairs.append({QStringLiteral("收件人%1").arg(i), QStringLiteral("r%1@example.com").arg(i)});
    job.subject = QStringLiteral("年终问候");
    job.body = body;
    job.senderName = QStringLiteral("王小明");
    job.senderAddress = SmtpTestServer::user();
    job.password = SmtpTestServer::password();
    job.server = QStringLiteral("127.0.0.1");
    job.port = port;
    return job;
}

QString lf(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

TEST(MailSmtp, TwentyFiveRecipientsTravelOverThreeConnectionsWithTwoPauses)
{
    SmtpTestServer server;
    CurlSmtpClient client(SmtpTestServer::caFile());
    Recorder recorder;
    const SendReport report = sendloop::run(jobFor(server.port(), 25), client, recorder.hooks());

    EXPECT_TRUE(report.failures.isEmpty()) << client.lastError().toStdString();
    EXPECT_FALSE(report.connectFailed);
    EXPECT_EQ(recorder.waits, (QList<int>{5000, 5000}));
    const QList<QJsonObject> messages = server.messages();
    ASSERT_EQ(messages.size(), 25);
    QList<int> perConnection;
    int last = -1;
    for (const QJsonObject &m : messages) {
        if (m.value("conn").toInt() != last)
            perConnection << 0;
        last = m.value("conn").toInt();
        ++perConnection.last();
    }
    EXPECT_EQ(perConnection, (QList<int>{9, 10, 6}));
    EXPECT_EQ(server.events("connect").size(), 3);
    for (const QJsonObject &auth : server.events("auth")) {
        EXPECT_TRUE(auth.value("ok").toBool());
        EXPECT_TRUE(auth.value("tls").toBool());
    }
    for (int i = 0; i < 25; ++i) {
        const QJsonObject &m = messages[i];
        const QString name = QStringLiteral("收件人%1").arg(i + 1);
        EXPECT_EQ(m.value("to_address").toString(), QStringLiteral("r%1@example.com").arg(i + 1));
        EXPECT_EQ(m.value("to_name").toString(), name);
        EXPECT_EQ(m.value("from_name").toString(), QStringLiteral("王小明"));
        EXPECT_EQ(m.value("mail_from").toString(), QStringLiteral("sender@example.com"));
        EXPECT_EQ(m.value("subject").toString(), QStringLiteral("年终问候"));
        EXPECT_EQ(lf(m.value("body").toString()), name + QStringLiteral("，您好！\n正文"));
        EXPECT_FALSE(m.value("date").toString().isEmpty());
        EXPECT_TRUE(m.value("message_id").toString().endsWith(QStringLiteral("@example.com>")));
    }
    EXPECT_TRUE(recorder.progress.contains(QStringLiteral("保护性暂停5秒…  ")));
    EXPECT_TRUE(recorder.progress.contains(QStringLiteral("正在发送邮件 10/25")));
    EXPECT_EQ(recorder.progress.last(), QStringLiteral("发送完毕 25/25"));
}

TEST(MailSmtp, BodyWithoutPlaceholderLongChineseSubjectAndAttachmentsArriveUnchanged)
{
    QTemporaryDir files;
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)
        binary.append(char(QRandomGenerator::global()->bounded(256)));
    binary += QByteArray("\r\n.\r\n\0end", 10); // a line with a lone dot and a NUL survive the transfer
    const QString binaryPath = files.filePath(QStringLiteral("年度报告 2026.bin"));
    const QString textPath = files.filePath(QStringLiteral("notes.txt"));
    for (const auto &[path, bytes] : {std::pair{binaryPath, binary}, std::pair{textPath, QByteArray("plain\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    SmtpTestServer server;
    CurlSmtpClient client(SmtpTestServer::caFile());
    Recorder recorder;
    SendJob job = jobFor(server.port(), 2, QStringLiteral("各位好：\r\n\r\n这封信没有称谓。\r\n.\r\n完"));
    job.subject = QStringLiteral("关于二〇二六年度联谊会的通知（请于十二月二十日前回复，谢谢）");
    job.attachments = {binaryPath, textPath};
    const SendReport report = sendloop::run(job, client, recorder.hooks());
    ASSERT_TRUE(report.failures.isEmpty()) << client.lastError().toStdString();

    const QList<QJsonObject> messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    for (const QJsonObject &m : messages) {
        EXPECT_EQ(m.value("subject").toString(), job.subject);
        EXPECT_EQ(lf(m.value("body").toString()), lf(job.body));
        const QJsonArray attachments = m.value("attachments").toArray();
        ASSERT_EQ(attachments.size(), 2);
        EXPECT_EQ(attachments[0].toObject().value("name").toString(), QStringLiteral("年度报告 2026.bin"));
        EXPECT_EQ(QByteArray::fromBase64(attachments[0].toObject().value("data").toString().toLatin1()), binary);
        EXPECT_EQ(attachments[1].toObject().value("name").toString(), QStringLiteral("notes.txt"));
        EXPECT_EQ(QByteArray::fromBase64(attachments[1].toObject().value("data").toString().toLatin1()),
                  QByteArray("plain\n"));
    }
}

TEST(MailSmtp, RejectedRecipientsAreTheFailuresAndTheOthersArrive)
{
    SmtpTestServer server;
    server.reject({QStringLiteral("r2@example.com"), QStringLiteral("r4@example.com")});
    CurlSmtpClient client(SmtpTestServer::caFile());
    Recorder recorder;
    const SendJob job = jobFor(server.port(), 5);
    const SendReport report = sendloop::run(job, client, recorder.hooks());
    EXPECT_EQ(report.failures, (QList<MailPair>{job.pairs[1], job.pairs[3]}));
    EXPECT_FALSE(report.connectFailed);
    EXPECT_EQ(server.recipients(), (QStringList{"r1@example.com", "r3@example.com", "r5@example.com"}));
    EXPECT_TRUE(recorder.waits.isEmpty());
}

TEST(MailSmtp, EveryMessageRefusedWaitsASecondBeforeTheOutcome)
{
    SmtpTestServer server;
    server.reject({QStringLiteral("r1@example.com"), QStringLiteral("r2@example.com")});
    CurlSmtpClient client(SmtpTestServer::caFile());
    Recorder recorder;
    const SendJob job = jobFor(server.port(), 2);
    const SendReport report = sendloop::run(job, client, recorder.hooks());
    EXPECT_EQ(report.failures, job.pairs);
    EXPECT_FALSE(report.connectFailed);
    EXPECT_EQ(recorder.waits, (QList<int>{1000}));
}

// Every way a connection must not come about: nothing is sent, a password only ever travels inside TLS to a
// server whose certificate checked, every recipient counts as failed, and the report says why.
TEST(MailSmtp, UnsafeOrUnreachableServersAreRefusedBeforeAnyMessage)
{
    struct Case {
        const char *what;
        SmtpTestServer::Mode mode;
        const char *cert;
        bool listening;
        const char *password;
        int expectedLogins; // logins the server saw
        SmtpFailure failure;
        const char *subject; // of the certificate named in the report
        const char *host = "127.0.0.1";
    };
    const Case cases[] = {
        {"closed port", SmtpTestServer::Mode::StartTls, "good", false, nullptr, 0, SmtpFailure::NoAnswer, ""},
        {"server without TLS", SmtpTestServer::Mode::Plain, "good", true, nullptr, 0, SmtpFailure::NoEncryption, ""},
        {"certificate for another host", SmtpTestServer::Mode::StartTls, "wronghost", true, nullptr, 0,
         SmtpFailure::CertificateWrongHost, "CN=wronghost"},
        {"certificate of an unknown CA", SmtpTestServer::Mode::StartTls, "rogue", true, nullptr, 0,
         SmtpFailure::CertificateUntrusted, "CN=rogue"},
        {"wrong password", SmtpTestServer::Mode::StartTls, "good", true, "not-the-password", 1,
         SmtpFailure::LoginRefused, "CN=good"},
        {"host name that does not resolve", SmtpTestServer::Mode::StartTls, "good", true, nullptr, 0,
         SmtpFailure::HostUnknown, "", "nosuchhost.invalid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SmtpTestServer server(c.mode, QString::fromUtf8(c.cert));
        CurlSmtpClient client(SmtpTestServer::caFile());
        Recorder recorder;
        SendJob job = jobFor(c.listening ? server.port() : SmtpTestServer::closedPort(), 3);
        job.server = QString::fromUtf8(c.host);
        if (c.password)
            job.password = QString::fromUtf8(c.password);
        const SendReport report = sendloop::run(job, client, recorder.hooks());
        EXPECT_TRUE(report.connectFailed);
        EXPECT_EQ(report.failure, c.failure) << client.lastError().toStdString();
        EXPECT_EQ(report.certificateSubject, QString::fromUtf8(c.subject));
        EXPECT_EQ(recorder.connectFailures, 1);
        EXPECT_EQ(report.failures, job.pairs);
        EXPECT_EQ(recorder.waits, (QList<int>{1000}));
        EXPECT_TRUE(server.messages().isEmpty());
        const QList<QJsonObject> logins = server.events("auth");
        EXPECT_EQ(logins.size(), c.expectedLogins);
        for (const QJsonObject &login : logins)
            EXPECT_TRUE(login.value("tls").toBool());
        EXPECT_FALSE(client.lastError().isEmpty());
    }
}

// The server accepts one login name; the client offers the whole sender address unless the account names another.
TEST(MailSmtp, TheWholeAddressIsTheLoginUnlessALoginNameIsConfigured)
{
    struct Case {
        const char *serverLogin;
        const char *configured;
        bool connects;
    };
    const Case cases[] = {
        {"sender@example.com", "", true},
        {"sender", " sender ", true},
        {"sender", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverLogin + std::string(" / ") + c.configured);
        SmtpTestServer server(SmtpTestServer::Mode::StartTls, QStringLiteral("good"), 0,
                              QString::fromUtf8(c.serverLogin));
        CurlSmtpClient client(SmtpTestServer::caFile());
        Recorder recorder;
        SendJob job = jobFor(server.port(), 1);
        job.login = QString::fromUtf8(c.configured);
        const SendReport report = sendloop::run(job, client, recorder.hooks());
        EXPECT_EQ(report.connectFailed, !c.connects);
        EXPECT_EQ(report.failure, c.connects ? SmtpFailure::None : SmtpFailure::LoginRefused);
        EXPECT_EQ(server.messages().size(), c.connects ? 1 : 0);
        const QList<QJsonObject> logins = server.events("auth");
        ASSERT_EQ(logins.size(), 1);
        const QString offered = c.configured[0] ? QStringLiteral("sender") : SmtpTestServer::user();
        EXPECT_EQ(logins[0].value("user").toString(), offered);
    }
}

// A company server whose certificate comes from the company's own authority: the job's CA file (PEM, or a single
// DER certificate) is trusted beside the system's; a file that holds no certificate fails before any login.
TEST(MailSmtp, TheCaFileOfTheJobLetsTheCompanyServerBeTrusted)
{
    QTemporaryDir dir;
    QFile pemFile(SmtpTestServer::rogueCaFile());
    ASSERT_TRUE(pemFile.open(QIODevice::ReadOnly));
    const QByteArray pem = pemFile.readAll();
    QByteArray base64;
    for (const QByteArray &line : pem.split('\n'))
        if (!line.startsWith("-----"))
            base64 += line.trimmed();
    const QString derPath = dir.filePath(QStringLiteral("公司根证书.cer"));
    const QString junkPath = dir.filePath(QStringLiteral("junk.pem"));
    for (const auto &[path, bytes] :
         {std::pair{derPath, QByteArray::fromBase64(base64)}, std::pair{junkPath, QByteArray("not a certificate\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    struct Case {
        QString caFile;
        SmtpFailure failure;
    };
    const Case cases[] = {
        {SmtpTestServer::rogueCaFile(), SmtpFailure::None},
        {derPath, SmtpFailure::None},
        {junkPath, SmtpFailure::CaFileUnusable},
        {dir.filePath(QStringLiteral("missing.pem")), SmtpFailure::CaFileUnusable},
        {QString(), SmtpFailure::CertificateUntrusted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caFile.toStdString());
        SmtpTestServer server(SmtpTestServer::Mode::StartTls, QStringLiteral("rogue"));
        CurlSmtpClient client; // as the program makes it: the system's authorities only
        Recorder recorder;
        SendJob job = jobFor(server.port(), 1);
        job.caFile = c.caFile;
        const SendReport report = sendloop::run(job, client, recorder.hooks());
        EXPECT_EQ(report.failure, c.failure) << client.lastError().toStdString();
        EXPECT_EQ(server.messages().size(), c.failure == SmtpFailure::None ? 1 : 0);
        EXPECT_EQ(server.events("auth").size(), c.failure == SmtpFailure::None ? 1 : 0);
    }
}

TEST(MailSmtp, FailedConnectionLaterInTheJobFailsTheRemainingRecipients)
{
    // A client whose third connection fails: messages 1-9 and 10-19 go, 20-25 are failures.
    class FlakyClient : public SmtpClient
    {
    public:
        int connects = 0;
        QStringList sent;
        bool connect(const QString &, int, const QString &, const QString &, int) override { return ++connects < 3; }
        void addAttachment(const QString &) override {}
        QString send(const QString &, const QString &, const QString &recipient, const QString &) override
        {
            sent << recipient;
            return {};
        }
        void clearAttachments() override {}
        void disconnect() override {}
    } client;
    Recorder recorder;
    const SendJob job = jobFor(25, 25);
    const SendReport report = sendloop::run(job, client, recorder.hooks());
    EXPECT_EQ(client.sent.size(), 19);
    EXPECT_EQ(report.failures, job.pairs.mid(19));
    EXPECT_TRUE(report.connectFailed);
    EXPECT_EQ(recorder.waits, (QList<int>{5000, 5000}));
}

// Whatever filled the job, an address that could show one recipient and reach another never gets to the client.
TEST(MailSmtp, UnusableAddressesNeverReachTheClient)
{
    class RecordingClient : public SmtpClient
    {
    public:
        int connects = 0;
        QStringList sent;
        bool connect(const QString &, int, const QString &, const QString &, int) override
        {
            ++connects;
            return true;
        }
        void addAttachment(const QString &) override {}
        QString send(const QString &, const QString &, const QString &recipient, const QString &sender) override
        {
            sent << sender + QStringLiteral(" -> ") + recipient;
            return {};
        }
        void clearAttachments() override {}
        void disconnect() override {}
    };
    const QList<MailPair> pairs = {{"甲", "a@example.com"},
                                   {"乙", "shown@example.com<hidden@evil.example"},
                                   {"丙", "c@example.com,d@evil.example"},
                                   {"丁", "e@example.com"}};
    struct Case {
        const char *sender;
        QStringList sent;
        QList<MailPair> failures;
        bool connectFailed;
    };
    const Case cases[] = {
        {"me@example.com",
         {"王小明<me@example.com> -> 甲<a@example.com>", "王小明<me@example.com> -> 丁<e@example.com>"},
         pairs.mid(1, 2),
         false},
        {"me@example.com<boss@example.com", {}, pairs, true},
        {"me@example.com;boss@example.com", {}, pairs, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sender);
        RecordingClient client;
        Recorder recorder;
        SendJob job = jobFor(25, 0);
        job.pairs = pairs;
        job.senderAddress = QString::fromUtf8(c.sender);
        const SendReport report = sendloop::run(job, client, recorder.hooks());
        EXPECT_EQ(client.sent, c.sent);
        EXPECT_EQ(report.failures, c.failures);
        EXPECT_EQ(report.connectFailed, c.connectFailed);
        EXPECT_EQ(client.connects, c.connectFailed ? 0 : 1);
    }
}

TEST(MailSmtp, Port465SpeaksTlsFromTheFirstByte)
{
    SmtpTestServer server(SmtpTestServer::Mode::Implicit, QStringLiteral("good"), 465);
    if (server.port() != 465)
        GTEST_SKIP() << "port 465 cannot be opened here";
    CurlSmtpClient client(SmtpTestServer::caFile());
    Recorder recorder;
    const SendReport report = sendloop::run(jobFor(465, 2), client, recorder.hooks());
    EXPECT_TRUE(report.failures.isEmpty()) << client.lastError().toStdString();
    EXPECT_EQ(server.recipients(), (QStringList{"r1@example.com", "r2@example.com"}));
    for (const QJsonObject &login : server.events("auth"))
        EXPECT_TRUE(login.value("tls").toBool());
}
