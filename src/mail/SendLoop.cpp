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
    const QString user = mailrules::loginName(job.senderAddress);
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

} // namespace yw::sendloop
