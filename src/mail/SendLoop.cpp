#include "mail/SendLoop.h"

#include "platform/SmtpClient.h"

namespace yw::sendloop
{

SendReport run(const SendJob &job, SmtpClient &client, const SendHooks &hooks)
{
    SendReport report;
    auto progress = [&](const QString &text) {
        if (hooks.progress)
            hooks.progress(text);
    };
    const int n = int(job.pairs.size());
    const QString user = mailrules::loginName(job.senderAddress, job.login);
    if (!job.caFile.isEmpty())
        client.setExtraCaFile(job.caFile);
    const QString sender = job.senderName + QLatin1Char('<') + job.senderAddress + QLatin1Char('>');
    bool needConnection = true;
    const bool senderUsable = mailrules::isUsableAddress(job.senderAddress);
    for (int j = 1; j <= n; ++j) {
        if (hooks.cancel && hooks.cancel->load()) {
            report.failures.append(job.pairs.mid(j - 1));
            break;
        }
        if (j % 10 == 0) {
            progress(job.resend ? QStringLiteral("保护性暂停5秒… ") : QStringLiteral("保护性暂停5秒…  "));
            client.clearAttachments();
            client.disconnect();
            if (hooks.wait)
                hooks.wait(PauseMs);
            needConnection = true;
        }
        if (needConnection) {
            if (!senderUsable || !client.connect(job.server, job.port, user, job.password, ConnectTimeoutMs)) {
                report.failures.append(job.pairs.mid(j - 1));
                report.connectFailed = true;
                report.failure = senderUsable ? client.lastFailure() : SmtpFailure::SenderUnusable;
                if (senderUsable)
                    report.certificateSubject = client.certificateSubject();
                if (hooks.connectFailed)
                    hooks.connectFailed();
                break;
            }
            for (const QString &path : job.attachments)
                client.addAttachment(path);
            needConnection = false;
        }
        progress(QStringLiteral("正在发送邮件 %1/%2").arg(j).arg(n));
        const MailPair &pair = job.pairs.at(j - 1);
        const QString recipient = pair.salutation + QLatin1Char('<') + pair.address + QLatin1Char('>');
        const QString error =
            mailrules::isUsableAddress(pair.address)
                ? client.send(job.subject, mailrules::greet(job.body, pair.salutation), recipient, sender)
                : QStringLiteral("address not usable");
        if (!error.isEmpty())
            report.failures.append(pair);
        if (j == n)
            progress(QStringLiteral("发送完毕 %1/%1").arg(n));
    }
    client.clearAttachments();
    client.disconnect();
    if (n > 0 && report.failures.size() == n && hooks.wait)
        hooks.wait(AllFailedPauseMs);
    return report;
}

QString connectFailureText(const SendJob &job, const SendReport &report)
{
    // Every text from outside (server name, certificate subject, file name) goes in with one multi-argument arg(),
    // so that a "%" in it is never taken for a place to fill.
    const QString server = job.server;
    const QString issuedTo = report.certificateSubject.isEmpty()
                                 ? QString()
                                 : QStringLiteral("（证书签发给：%1）").arg(report.certificateSubject);
    switch (report.failure) {
    case SmtpFailure::HostUnknown:
        return QStringLiteral("找不到发信服务器“%1”：这个名称无法解析。请检查发件箱配置中的发信服务器名称是否写对，"
                              "以及本机能否上网。")
            .arg(server);
    case SmtpFailure::NoAnswer:
        return QStringLiteral("发信服务器“%1”的 %2 端口没有应答。请检查端口号是否正确（常用 465 或 587），"
                              "以及网络或防火墙是否拦截了这个端口。")
            .arg(server, QString::number(job.port));
    case SmtpFailure::NoEncryption:
        return QStringLiteral("发信服务器“%1”的 %2 端口不提供加密连接（STARTTLS）。为保护您的密码，程序没有登录。"
                              "请改用服务商提供的加密端口（通常是 465 或 587）。")
            .arg(server, QString::number(job.port));
    case SmtpFailure::TlsFailed:
        return QStringLiteral("无法与发信服务器“%1”建立加密连接。请检查端口号：465 端口一开始就使用 SSL/TLS，"
                              "587 和 25 端口先连接再用 STARTTLS 加密。")
            .arg(server);
    case SmtpFailure::CertificateUntrusted:
        return QStringLiteral("发信服务器“%1”出示的证书不受信任%2。为保护您的密码，程序没有登录。"
                              "如果这是公司自己的邮件服务器，请向管理员索取公司的根证书文件，"
                              "在发件箱配置的“证书文件”一栏选择它。")
            .arg(server, issuedTo);
    case SmtpFailure::CertificateWrongHost:
        return QStringLiteral("发信服务器“%1”出示的证书是为其他服务器签发的%2。为保护您的密码，程序没有登录。"
                              "请把发信服务器名称改成服务商公布的名称。")
            .arg(server, issuedTo);
    case SmtpFailure::CaFileUnusable:
        return QStringLiteral("发件箱配置中的证书文件“%1”无法读取，或者其中没有证书。"
                              "请重新选择管理员提供的证书文件（PEM 或 DER 格式）。")
            .arg(job.caFile);
    case SmtpFailure::LoginRefused:
        return QStringLiteral("发信服务器拒绝了登录（登录名：%1）。请检查邮箱地址、登录名和密码。"
                              "QQ、163 等邮箱须先在邮箱网页的设置中开启 SMTP 服务，"
                              "并用服务商为邮件程序生成的“授权码”代替网页登录密码。")
            .arg(mailrules::loginName(job.senderAddress, job.login));
    case SmtpFailure::SenderUnusable:
        return QStringLiteral("发件邮箱地址“%1”无法使用，请在发件箱配置中改正。").arg(job.senderAddress);
    case SmtpFailure::None:
    case SmtpFailure::Other:
        break;
    }
    return QStringLiteral("连接发信服务器失败，请检查网络及配置是否正确。");
}

} // namespace yw::sendloop
