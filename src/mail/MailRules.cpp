#include "mail/MailRules.h"

#include "common/DateText.h"
#include "common/TextRules.h"
#include "platform/MailHeaders.h"

#include <QFileInfo>

#include <cmath>

namespace yw::mailrules
{

namespace
{
// A quotient rounded to one decimal and then cut to a whole number.
qint64 roundedThenCut(double value)
{
    return qint64(std::trunc(std::round(value * 10.0) / 10.0));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimStart(const QString &text)
{
    qsizetype begin = 0;
    while (begin < text.size() && (isBlank(text.at(begin)) || text.at(begin) == text::FullWidthSpace))
        ++begin;
    return text.mid(begin);
}

QString beforeAt(const QString &address)
{
    return address.section(QLatin1Char('@'), 0, 0);
}
} // namespace

QString sizeText(qint64 size)
{
    if (size <= 0)
        return {};
    const qint64 k = roundedThenCut(double(size) / 1024.0);
    if (k == 0)
        return QString::number(size) + QStringLiteral("字节");
    const qint64 m = roundedThenCut(double(k) / 1024.0);
    return m != 0 ? QString::number(m) + QStringLiteral("MB") : QString::number(k) + QStringLiteral("KB");
}

int typeIconIndex(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString type = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    static const QList<QStringList> groups = {
        {"jpg", "jpeg", "bmp", "gif", "png", "psd", "ico"},
        {"avi", "mp3", "rm", "rmvb", "mov", "3gp", "flv", "wma", "wmv", "mp4", "fla", "swf"},
        {"rar", "zip"},
        {"txt"},
        {"doc"},
        {"xls"},
        {"pdf", "ppt"},
        {"htm", "html"},
        {"chm"},
        {"reg", "key"},
        {"exe", "com", "bat"},
    };
    for (int i = 0; i < groups.size(); ++i) {
        if (!type.isEmpty() && groups[i].contains(type))
            return i;
    }
    return 11;
}

QList<MailPair> personRows(const QString &name, const QString &mail1, const QString &mail2, bool all)
{
    QList<MailPair> rows;
    QString salutation = name;
    QStringList addresses{mail1};
    if (all)
        addresses << mail2;
    for (const QString &address : addresses) {
        if (address.isEmpty())
            continue;
        if (salutation.isEmpty())
            salutation = beforeAt(address);
        rows.append({salutation, address});
    }
    return rows;
}

bool isUsableAddress(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return at > 0 && !address.endsWith(QLatin1Char('@')) && mailheaders::isSafeAddress(address);
}

TypedAddress checkTypedAddress(const QString &address, const QString &salutation)
{
    if (text::removeAllSpaces(address).isEmpty())
        return {TypedAddress::Empty, {}};
    const QString trimmed = text::trimLine(address);
    if (!isUsableAddress(trimmed))
        return {TypedAddress::Malformed, {}};
    const QString greeting =
        text::removeAllSpaces(salutation).isEmpty() ? beforeAt(trimmed) : text::trimLine(salutation);
    return {TypedAddress::Added, {greeting, trimmed}};
}

QString letterTemplate(bool bulk, const QString &senderName, const QString &senderAddress, const QDate &today)
{
    const QString opening = bulk ? Placeholder + QStringLiteral("，您好！") : QStringLiteral("      ，您好！");
    return opening +
           QStringLiteral(
               "\r\n\r\n　　　　\r\n\r\n\r\n\r\n\r\n　　　　　　　　 致\r\n\r\n礼！\r\n\r\n\r\n　　　　　　　　   ") +
           senderName + QStringLiteral("\r\n　　　　　　　　   ") + senderAddress +
           QStringLiteral("\r\n　　　　　　　　　  　  ") + text::dateText(today);
}

QString greet(const QString &body, const QString &salutation)
{
    QString copy = body;
    return copy.replace(Placeholder, salutation);
}

QString cleanSubject(const QString &subject)
{
    return text::trimLine(subject);
}

QString cleanBody(const QString &body)
{
    return trimStart(body);
}

QString startProblem(const QString &subject, const QString &body, int recipientCount)
{
    const bool noSubject = cleanSubject(subject).isEmpty();
    const bool noBody = cleanBody(body).isEmpty();
    if (noSubject && noBody)
        return QStringLiteral("请填写邮件主题和邮件正文。");
    if (noSubject)
        return QStringLiteral("请填写邮件主题。");
    if (noBody)
        return QStringLiteral("请填写邮件正文。");
    if (recipientCount == 0)
        return QStringLiteral("请添加收件人电子邮箱。");
    return {};
}

int portNumber(const QString &port)
{
    const QString cleaned = text::toHalfWidth(text::removeAllSpaces(port));
    if (cleaned.isEmpty())
        return 25;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || value < 0 || value > 65535)
        return 0;
    return int(value);
}

QString loginName(const QString &senderAddress, const QString &configuredLogin)
{
    const QString login = text::trimLine(configuredLogin);
    return login.isEmpty() ? senderAddress : login;
}

const QList<DomainPreset> &domainPresets()
{
    static const QList<DomainPreset> presets = {
        {u"qq.com", u"smtp.qq.com"},
        {u"foxmail.com", u"smtp.qq.com"},
        {u"163.com", u"smtp.163.com"},
        {u"126.com", u"smtp.126.com"},
        {u"yeah.net", u"smtp.yeah.net"},
        {u"vip.163.com", u"smtp.vip.163.com"},
        {u"sina.com", u"smtp.sina.com"},
        {u"sina.cn", u"smtp.sina.cn"},
        {u"sohu.com", u"smtp.sohu.com"},
        {u"139.com", u"smtp.139.com", true},
        {u"189.cn", u"smtp.189.cn", true},
        {u"aliyun.com", u"smtp.aliyun.com"},
        {u"21cn.com", u"smtp.21cn.com", true},
        {u"tom.com", u"smtp.tom.com", true},
        {u"263.net", u"smtp.263.net"},
        {u"gmail.com", u"smtp.gmail.com"},
        {u"outlook.com", u"smtp-mail.outlook.com"},
        {u"hotmail.com", u"smtp-mail.outlook.com"},
        {u"yahoo.com", u"smtp.mail.yahoo.com"},
        {u"icloud.com", u"smtp.mail.me.com"},
        {u"aol.com", u"smtp.aol.com"},
        {u"zoho.com", u"smtp.zoho.com"},
        {u"gmx.com", u"mail.gmx.com"},
        {u"yandex.com", u"smtp.yandex.com"},
    };
    return presets;
}

namespace
{
const DomainPreset *presetFor(const QString &cleanedAddress)
{
    const qsizetype at = cleanedAddress.indexOf(QLatin1Char('@'));
    if (at < 0)
        return nullptr;
    const QString domain = cleanedAddress.mid(at + 1);
    for (const DomainPreset &preset : domainPresets()) {
        if (domain == QString::fromUtf16(preset.domain))
            return &preset;
    }
    return nullptr;
}
} // namespace

std::optional<QString> presetHostFor(const QString &address)
{
    if (const DomainPreset *preset = presetFor(text::toHalfWidth(text::removeAllSpaces(address))))
        return QString::fromUtf16(preset->host);
    return std::nullopt;
}

std::optional<QString> presetLoginFor(const QString &address)
{
    const QString cleaned = text::toHalfWidth(text::removeAllSpaces(address));
    const DomainPreset *preset = presetFor(cleaned);
    if (preset && preset->localPartLogin)
        return cleaned.left(cleaned.indexOf(QLatin1Char('@')));
    return std::nullopt;
}

} // namespace yw::mailrules
