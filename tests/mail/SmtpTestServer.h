#pragma once

// A real SMTP server (tests/mail/smtp_server.py, python3-aiosmtpd) on 127.0.0.1 for one test: started by the test,
// stopped when the object goes. Its log tells what it received, parsed by Python's email package.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace yw::test
{

class SmtpTestServer
{
public:
    enum class Mode { StartTls, Implicit, Plain };

    // The certificates of the whole test program, made once in a folder of their own.
    static QString certFolder()
    {
        static QTemporaryDir dir;
        static bool made = [] {
            QProcess make;
            make.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(YW_SMTP_SERVER), QStringLiteral("--make-certs"), dir.path()});
            return make.waitForFinished(60000) && make.exitCode() == 0;
        }();
        EXPECT_TRUE(made) << "test certificates could not be made";
        return dir.path();
    }
    static QString caFile() { return certFolder() + QStringLiteral("/ca.pem"); }

    // The CA the "rogue" certificate comes from, which the client does not know unless told.
    static QString rogueCaFile() { return certFolder() + QStringLiteral("/rogueca.pem"); }

    // cert: "good", "wronghost" or "rogue" (see smtp_server.py).
    // port 0: any free port. A fixed port that cannot be had leaves port() at 0.
    // login: the only login name the server accepts (with password()).
    explicit SmtpTestServer(Mode mode = Mode::StartTls, const QString &cert = QStringLiteral("good"), int port = 0,
                            const QString &login = user())
    {
        const QString certs = certFolder();
        QStringList args{QStringLiteral(YW_SMTP_SERVER),
                         QStringLiteral("--log"),
                         logPath(),
                         QStringLiteral("--reject-file"),
                         rejectPath(),
                         QStringLiteral("--user"),
                         login,
                         QStringLiteral("--password"),
                         password(),
                         QStringLiteral("--port"),
                         QString::number(port)};
        if (mode == Mode::Plain) {
            args << QStringLiteral("--mode") << QStringLiteral("plain");
        } else {
            if (mode == Mode::Implicit)
                args << QStringLiteral("--mode") << QStringLiteral("implicit");
            args << QStringLiteral("--cert") << certs + '/' + cert + QStringLiteral(".pem") << QStringLiteral("--key")
                 << certs + '/' + cert + QStringLiteral(".key");
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000))
            return;
        bool refused = false;
        while (m_port == 0 && !refused && m_process.waitForReadyRead(20000)) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("PORT "))
                    m_port = line.mid(5).toInt();
                refused |= line.startsWith("NOPORT");
            }
        }
        if (port == 0) {
            EXPECT_NE(m_port, 0) << "the test SMTP server did not start";
        }
    }

    ~SmtpTestServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    // The sender address, which is also the login the server accepts unless told otherwise.
    static QString user() { return QStringLiteral("sender@example.com"); }
    static QString password() { return QStringLiteral("s3cret-pw"); }

    // Addresses to refuse at RCPT from now on.
    void reject(const QStringList &addresses)
    {
        QFile file(rejectPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(addresses.join('\n').toUtf8());
    }

    QList<QJsonObject> events(const QString &kind = {}) const
    {
        QList<QJsonObject> out;
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (!event.isEmpty() && (kind.isEmpty() || event.value("event").toString() == kind))
                out << event;
        }
        return out;
    }
    QList<QJsonObject> messages() const { return events(QStringLiteral("message")); }
    QStringList recipients() const
    {
        QStringList out;
        for (const QJsonObject &m : messages())
            out << m.value("to_address").toString();
        return out;
    }

    // A port on 127.0.0.1 nobody listens on.
    static int closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("log.jsonl")); }
    QString rejectPath() const { return m_dir.filePath(QStringLiteral("reject.txt")); }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace yw::test
