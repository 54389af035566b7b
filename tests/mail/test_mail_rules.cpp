// Rules of the mail editor and the header encodings.
#include "mail/MailRules.h"
#include "platform/CurlSmtpClient.h"
#include "platform/MailHeaders.h"
#include "platform/SecretStore.h"

#include <QSet>

#include <gtest/gtest.h>
#include <tuple>

using namespace yw;
using namespace yw::mailrules;

TEST(MailRules, SizeTexts)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, ""},
        {-5, ""},
        {1, "1字节"},
        {600, "600字节"},
        {1023, "1KB"},
        {1536, "1KB"},
        {2047, "2KB"},
        {100 * 1024, "100KB"},
        {1024 * 1024 - 1, "1MB"},
        {5 * 1024 * 1024, "5MB"},
        {972 * 1024, "972KB"},
        {973 * 1024, "1MB"},
    };
    for (const auto &[size, text] : cases)
        EXPECT_EQ(sizeText(size), QString::fromUtf8(text)) << size;
}

TEST(MailRules, TypeIcons)
{
    const std::pair<const char *, int> cases[] = {
        {"a.JPG", 0},        {"b.psd", 0},           {"c.rmvb", 1},          {"d.mp4", 1}, {"e.zip", 2},
        {"f.txt", 3},        {"g.doc", 4},           {"h.docx", 11},         {"i.xls", 5}, {"j.ppt", 6},
        {"k.pdf", 6},        {"l.html", 7},          {"m.chm", 8},           {"n.key", 9}, {"o.bat", 10},
        {"noextension", 11}, {"archive.tar.gz", 11}, {"dotted.name.png", 0},
    };
    for (const auto &[name, icon] : cases)
        EXPECT_EQ(typeIconIndex(QString::fromUtf8(name)), icon) << name;
}

TEST(MailRules, PersonRowsGreetWithTheNameOrTheFirstAddress)
{
    EXPECT_EQ(personRows("张三", "a@x.cn", "b@y.cn", false), (QList<MailPair>{{"张三", "a@x.cn"}}));
    EXPECT_EQ(personRows("张三", "a@x.cn", "b@y.cn", true), (QList<MailPair>{{"张三", "a@x.cn"}, {"张三", "b@y.cn"}}));
    EXPECT_EQ(personRows("", "first@x.cn", "second@y.cn", true),
              (QList<MailPair>{{"first", "first@x.cn"}, {"first", "second@y.cn"}}));
    EXPECT_EQ(personRows("", "", "second@y.cn", true), (QList<MailPair>{{"second", "second@y.cn"}}));
    EXPECT_TRUE(personRows("李四", "", "b@y.cn", false).isEmpty());
}

TEST(MailRules, TypedAddresses)
{
    struct Case {
        const char *address;
        const char *salutation;
        TypedAddress::Outcome outcome;
        MailPair pair;
    };
    const Case cases[] = {
        {"", "", TypedAddress::Empty, {}},
        {"   ", "某人", TypedAddress::Empty, {}},
        {"@", "", TypedAddress::Malformed, {}},
        {"name@", "", TypedAddress::Malformed, {}},
        {"@host.cn", "", TypedAddress::Malformed, {}},
        {"nobody.host.cn", "", TypedAddress::Malformed, {}},
        // One address shown, another reached: everything that can end an address or add one is refused.
        {"shown@example.com<hidden@evil.example", "", TypedAddress::Malformed, {}},
        {"shown@example.com>", "", TypedAddress::Malformed, {}},
        {"a@x.cn,b@evil.example", "", TypedAddress::Malformed, {}},
        {"a@x.cn;b@evil.example", "", TypedAddress::Malformed, {}},
        {"a@x.cn b@evil.example", "", TypedAddress::Malformed, {}},
        {"a@x.cn\tb@evil.example", "", TypedAddress::Malformed, {}},
        {"a@x.cn　b@evil.example", "", TypedAddress::Malformed, {}},
        {"a@x.cn‮b@evil.example", "", TypedAddress::Malformed, {}},
        {"  wang@host.cn ", "", TypedAddress::Added, {"wang", "wang@host.cn"}},
        {"wang@host.cn", "  王老师 ", TypedAddress::Added, {"王老师", "wang@host.cn"}},
        {"wang@host.cn", "   ", TypedAddress::Added, {"wang", "wang@host.cn"}},
    };
    for (const Case &c : cases) {
        const TypedAddress got = checkTypedAddress(QString::fromUtf8(c.address), QString::fromUtf8(c.salutation));
        EXPECT_EQ(got.outcome, c.outcome) << c.address;
        EXPECT_EQ(got.pair, c.pair) << c.address;
    }
}

TEST(MailRules, LetterTemplatesAndGreeting)
{
    const QDate day(2026, 12, 4);
    const QString tail =
        QStringLiteral("\r\n\r\n　　　　\r\n\r\n\r\n\r\n\r\n　　　　　　　　 致\r\n\r\n礼！\r\n\r\n\r\n"
                       "　　　　　　　　   王小明\r\n　　　　　　　　   wang@x.cn\r\n"
                       "　　　　　　　　　  　  2026年12月4日");
    EXPECT_EQ(letterTemplate(false, "王小明", "wang@x.cn", day), QStringLiteral("      ，您好！") + tail);
    const QString bulk = letterTemplate(true, "王小明", "wang@x.cn", day);
    EXPECT_EQ(bulk, QStringLiteral("<自动替换为收件人>，您好！") + tail);
    EXPECT_TRUE(greet(bulk, "老李").startsWith(QStringLiteral("老李，您好！")));
    EXPECT_EQ(greet("A<自动替换为收件人>B<自动替换为收件人>", "x"), QStringLiteral("AxBx"));
    EXPECT_EQ(greet("没有称谓", "x"), QStringLiteral("没有称谓"));
}

TEST(MailRules, StartChecksAndAccountValues)
{
    EXPECT_EQ(startProblem(" ", "正文", 1), QStringLiteral("请填写邮件主题。"));
    EXPECT_EQ(startProblem("主题", "  ", 1), QStringLiteral("请填写邮件正文。"));
    EXPECT_EQ(startProblem("", "", 0), QStringLiteral("请填写邮件主题和邮件正文。"));
    EXPECT_EQ(startProblem("主题", "正文", 0), QStringLiteral("请添加收件人电子邮箱。"));
    EXPECT_EQ(startProblem("主题", "正文", 3), QString());
    EXPECT_EQ(cleanSubject("  主题 "), QStringLiteral("主题"));
    EXPECT_EQ(cleanBody("  正文 \r\n"), QStringLiteral("正文 \r\n"));

    const std::pair<const char *, int> ports[] = {{"465", 465}, {" 587 ", 587}, {"２５", 25}, {"", 25},
                                                  {"abc", 0},   {"25.7", 25},   {"99999", 0}};
    for (const auto &[text, port] : ports)
        EXPECT_EQ(portNumber(QString::fromUtf8(text)), port) << text;
    // The whole address unless a login name is configured.
    const std::tuple<const char *, const char *, const char *> logins[] = {
        {"wang.xiao@163.com", "", "wang.xiao@163.com"},
        {"wang.xiao@163.com", "  ", "wang.xiao@163.com"},
        {"wang.xiao@company.cn", " wxiao ", "wxiao"},
    };
    for (const auto &[address, configured, login] : logins)
        EXPECT_EQ(loginName(QString::fromUtf8(address), QString::fromUtf8(configured)), QString::fromUtf8(login));
    EXPECT_EQ(CurlSmtpClient::urlFor("smtp.qq.com", 465), QStringLiteral("smtps://smtp.qq.com:465"));
    EXPECT_EQ(CurlSmtpClient::urlFor("smtp.qq.com", 587), QStringLiteral("smtp://smtp.qq.com:587"));
}

TEST(MailRules, DomainPresets)
{
    const QList<DomainPreset> &presets = domainPresets();
    EXPECT_EQ(presets.size(), 24);
    QSet<QString> domains;
    for (const DomainPreset &p : presets)
        domains.insert(QString::fromUtf16(p.domain));
    EXPECT_EQ(domains.size(), 24);
    EXPECT_EQ(presetHostFor("someone@qq.com"), QStringLiteral("smtp.qq.com"));
    EXPECT_EQ(presetHostFor(" some one＠１６３.com"), QStringLiteral("smtp.163.com"));
    EXPECT_EQ(presetHostFor("someone@QQ.com"), std::nullopt); // compared exactly
    EXPECT_EQ(presetHostFor("someone@example.org"), std::nullopt);
    EXPECT_EQ(presetHostFor("no-at-sign"), std::nullopt);
    EXPECT_EQ(presetLoginFor(" 1380000＠139.com"), QStringLiteral("1380000"));
    EXPECT_EQ(presetLoginFor("someone@qq.com"), std::nullopt);
    EXPECT_EQ(presetLoginFor("someone@example.org"), std::nullopt);
}

TEST(MailHeaders, EncodedWordsAndParameters)
{
    using namespace yw::mailheaders;
    EXPECT_EQ(encodeWord("Hello"), QByteArray("Hello"));
    EXPECT_EQ(encodeWord("=?looks encoded?="), QByteArray("=?UTF-8?B?PT9sb29rcyBlbmNvZGVkPz0=?="));
    const QByteArray long_ = encodeWord(QString(40, QChar(0x4E2D)) + QStringLiteral("😀"));
    for (const QByteArray &word : long_.split('\n'))
        EXPECT_LE(word.trimmed().size(), 75);
    EXPECT_EQ(encodeParameter("filename", "a.txt"), QByteArray("filename=\"a.txt\""));
    EXPECT_EQ(encodeParameter("filename", "报告.doc"), QByteArray("filename*=UTF-8''%E6%8A%A5%E5%91%8A.doc"));
    EXPECT_EQ(mailbox("", "a@b.cn"), QByteArray("<a@b.cn>"));
    EXPECT_EQ(mailbox("Wang, Li", "a@b.cn"), QByteArray("\"Wang, Li\" <a@b.cn>"));
    EXPECT_EQ(splitNamedAddress("王<a@b.cn>").name, QStringLiteral("王"));
    EXPECT_EQ(splitNamedAddress("王<a@b.cn>").address, QStringLiteral("a@b.cn"));
    EXPECT_FALSE(isSafeAddress("a@b.cn>\r\nRCPT TO:<x@y"));
    EXPECT_TRUE(isSafeAddress("a@b.cn"));
}

// What the SMTP client takes into its commands and headers, whichever way the text came.
TEST(MailHeaders, OnlySafeAddressesReachTheEnvelope)
{
    const std::pair<const char *, bool> cases[] = {
        {"wang@host.cn", true},
        {"王@例子.中国", true},
        {"", false},
        {"a@x.cn<b@evil.example", false},
        {"a@x.cn>", false},
        {"a@x.cn,b@evil.example", false},
        {"a@x.cn;b@evil.example", false},
        {"a@x.cn b@evil.example", false},
        {"a@x.cn\r\nRCPT TO:<b@evil.example>", false},
        {"a@x.cn b@evil.example", false},
        {"a@x.cn　b@evil.example", false},
        {"a@x.cn b@evil.example", false},
        {"a@x.cn​b@evil.example", false},
    };
    for (const auto &[address, safe] : cases)
        EXPECT_EQ(mailheaders::isSafeAddress(QString::fromUtf8(address)), safe) << address;
}

TEST(SecretStores, WithoutAKeychainServiceSecretsLiveInMemoryForTheRun)
{
    KeychainSecretStore store(QStringLiteral("缘网簿测试"));
    if (store.isPersistent())
        GTEST_SKIP() << "a keychain service answers here; the test does not write into it";
    EXPECT_EQ(store.read(QStringLiteral("k")), std::nullopt);
    EXPECT_TRUE(store.write(QStringLiteral("k"), QStringLiteral("Secret1")));
    EXPECT_EQ(store.read(QStringLiteral("k")), QStringLiteral("Secret1"));
    EXPECT_TRUE(store.remove(QStringLiteral("k")));
    EXPECT_EQ(store.read(QStringLiteral("k")), std::nullopt);
}
