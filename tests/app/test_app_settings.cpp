#include "platform/GbkCodec.h"
#include "workspace/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using namespace yw;

namespace
{

class AppSettingsTest : public ::testing::Test
{
protected:
    QByteArray fileBytes() const
    {
        QFile file(settings.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFileBytes(const QByteArray &bytes) const
    {
        QFile file(settings.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    AppSettings settings{dir.path(), u"/media/usb/"_s};
};

TEST_F(AppSettingsTest, MissingFileGivesTheDefaultOfEverySetting)
{
    struct Logical {
        QString key;
        bool value;
    };
    const std::vector<Logical> logicals = {
        {SettingKey::HideEvaluation, false},     {SettingKey::HideCustomer, false},
        {SettingKey::HideEvents, false},         {SettingKey::HideSearch, true},
        {SettingKey::HideSettings, true},        {SettingKey::HidePrint, true},
        {SettingKey::HideTools, true},           {SettingKey::AutoReminder, true},
        {SettingKey::ReminderOncePerDay, false}, {SettingKey::ShowStartChooser, true},
        {SettingKey::BirthdayReminder, true},
    };
    for (const Logical &l : logicals)
        EXPECT_EQ(settings.readLogical(l.key), l.value) << l.key.toStdString();
    EXPECT_EQ(settings.readColour(SettingKey::InterfaceColour), DefaultColour);
    EXPECT_EQ(settings.readColour(SettingKey::ChartColour), 255);
    EXPECT_EQ(settings.readSetting(SettingKey::CommonGroups), "");
    EXPECT_EQ(settings.readDatabaseFolder(), "");
    EXPECT_EQ(settings.readSetting(SettingKey::BirthdayAdvance), "3");
    const MailAccount mail = settings.readMailAccount();
    EXPECT_TRUE(mail.name.isEmpty() && mail.mail.isEmpty() && mail.server.isEmpty() && mail.port.isEmpty());
    EXPECT_EQ(settings.read("nosuch", "entry", "fallback"), "fallback");
    EXPECT_FALSE(QFile::exists(settings.filePath())); // reading creates nothing
}

TEST_F(AppSettingsTest, PresentValuesFollowTheReadingRuleOfEachKey)
{
    struct Case {
        QString key;
        QString stored;
        bool expected;
    };
    const std::vector<Case> cases = {
        {SettingKey::ReminderOncePerDay, "", true}, // true unless exactly "假"
        {SettingKey::ReminderOncePerDay, "否", true}, {SettingKey::ReminderOncePerDay, "假", false},
        {SettingKey::HideSearch, "", false}, // true only if exactly "真"
        {SettingKey::HideSearch, "yes", false},       {SettingKey::HideSearch, "真", true},
        {SettingKey::HideEvaluation, "真", true},
    };
    for (const Case &c : cases) {
        settings.writeSetting(c.key, c.stored);
        EXPECT_EQ(settings.readLogical(c.key), c.expected) << c.key.toStdString() << "=" << c.stored.toStdString();
    }
    settings.writeLogical(SettingKey::AutoReminder, false);
    EXPECT_EQ(settings.readSetting(SettingKey::AutoReminder), "假");
    EXPECT_FALSE(settings.readLogical(SettingKey::AutoReminder));
}

TEST_F(AppSettingsTest, ColoursAreTruncatedNumbers)
{
    const std::vector<std::pair<QString, qint64>> interface = {
        {"蓝色", 0}, {"", DefaultColour}, {"12632256", 12632256}, {"-16777216", DefaultColour}, {"99.9xyz", 99}};
    for (const auto &[stored, colour] : interface) {
        settings.writeSetting(SettingKey::InterfaceColour, stored);
        EXPECT_EQ(settings.readColour(SettingKey::InterfaceColour), colour) << stored.toStdString();
    }
    settings.writeSetting(SettingKey::ChartColour, "");
    EXPECT_EQ(settings.readColour(SettingKey::ChartColour), 0); // only "JMYS" gives meaning to an empty text
    settings.writeColour(SettingKey::ChartColour, 65280);
    EXPECT_EQ(settings.readSetting(SettingKey::ChartColour), "65280");
}

TEST_F(AppSettingsTest, FileIsGbkOnDisk)
{
    settings.writeSetting(SettingKey::CommonGroups, "家人、老同学、客户");
    EXPECT_EQ(settings.readSetting(SettingKey::CommonGroups), "家人、老同学、客户");
    const QByteArray bytes = fileBytes();
    EXPECT_TRUE(bytes.contains(GbkCodec::encode("家人、老同学、客户")));
    EXPECT_FALSE(bytes.contains(QString("家人").toUtf8()));
    EXPECT_EQ(GbkCodec::decode(bytes), "[TYFZ]\r\nSET=家人、老同学、客户\r\n");
}

TEST_F(AppSettingsTest, ReadsAFileWrittenElsewhere)
{
    writeFileBytes(GbkCodec::encode(u"; note\r\n[jmys]\r\nset = 255 \r\n\r\n[Mail]\r\nNAME=张三\r\n"
                                    u"[TYFZ]\r\nSET=同学、战友\r\n[tyfz]\r\nSET=重复的节\r\n"_s));
    EXPECT_EQ(settings.readColour(SettingKey::InterfaceColour), 255);
    EXPECT_EQ(settings.readMailAccount().name, "张三");
    EXPECT_EQ(settings.read("MAIL", "name"), "张三");
    EXPECT_EQ(settings.readSetting(SettingKey::CommonGroups), "同学、战友"); // the first of duplicate sections

    // Unreadable bytes in one value do not cost the others.
    writeFileBytes("[YCSS]\nSET=\xFF\n[ZZTS]\nSET=128\n");
    EXPECT_FALSE(settings.readLogical(SettingKey::HideSearch));
    EXPECT_EQ(settings.readColour(SettingKey::ChartColour), 128);
}

TEST_F(AppSettingsTest, WritingOneEntryKeepsEverythingElse)
{
    const QString original = u"; note\n[JMYS]\nSET=255\n\n[mail]\nname=张三\nServers=smtp.example.com\n\n"
                             u"[YCSS]\nSET=假\n"_s;
    writeFileBytes(GbkCodec::encode(original));

    settings.write("MAIL", "SERVERS", "mail.example.com"); // replaces in place, keeping the stored name's case
    settings.write("mail", "Port", "465");                 // added at the end of its section
    settings.writeLogical(SettingKey::HidePrint, false);   // new section at the end
    settings.writeSetting(SettingKey::InterfaceColour, "line1\r\nline2"); // cannot break the file's lines

    EXPECT_EQ(GbkCodec::decode(fileBytes()), u"; note\n[JMYS]\nSET=line1line2\n\n[mail]\nname=张三\n"
                                             u"Servers=mail.example.com\nPort=465\n\n[YCSS]\nSET=假\n"
                                             u"[YCDY]\nSET=假\n"_s);
}

TEST_F(AppSettingsTest, DatabaseFolderKeepsItsPlaceOnTheRunDrive)
{
    struct Case {
        QString written;
        QString stored;
        QString read;
    };
    const std::vector<Case> cases = {
        {"/media/usb/资料/", "▲资料/", "/media/usb/资料/"},
        {"/MEDIA/Usb/资料", "▲资料/", "/media/usb/资料/"}, // the root compares without regard to case
        {"/media/usb", "▲", "/media/usb/"},
        {"/home/me/data/", "/home/me/data/", "/home/me/data/"},
        // Only a leading root follows the drive; the same text deeper inside a path is ordinary.
        {"/home/me/media/usb/x/", "/home/me/media/usb/x/", "/home/me/media/usb/x/"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        settings.writeDatabaseFolder(c.written);
        EXPECT_EQ(settings.readSetting(SettingKey::DatabaseFolder), c.stored) << c.written.toStdString();
        EXPECT_EQ(settings.readDatabaseFolder(), c.read) << c.written.toStdString();
    }

    // The same file read while the program runs from another mount point, or from the root file system.
    settings.writeDatabaseFolder("/media/usb/资料/");
    EXPECT_EQ(AppSettings(dir.path(), "/run/media/me/U盘").readDatabaseFolder(), "/run/media/me/U盘/资料/");
    EXPECT_EQ(AppSettings(dir.path(), "").readDatabaseFolder(), "/资料/");
    AppSettings onRoot(dir.path(), "/");
    onRoot.writeDatabaseFolder("/media/usb/资料");
    EXPECT_EQ(onRoot.readSetting(SettingKey::DatabaseFolder), "/media/usb/资料/");
}

TEST_F(AppSettingsTest, MailAccountIsNormalisedWhenWritten)
{
    settings.writeMailAccount({u"\u3000 张 三 "_s, u" Zhang.San@\uFF31\uFF31.COM\u3000"_s, u" smtp.\u3000qq .com"_s,
                               u" \uFF14\uFF16\uFF15 "_s, u" zhang.san "_s, u" /home/张三/公司 根证书.pem "_s});
    const MailAccount stored = settings.readMailAccount();
    EXPECT_EQ(stored.name, "张 三");
    EXPECT_EQ(stored.mail, "zhang.san@qq.com");
    EXPECT_EQ(stored.server, "smtp.qq.com");
    EXPECT_EQ(stored.port, "465");
    EXPECT_EQ(stored.login, "zhang.san");
    EXPECT_EQ(stored.caFile, "/home/张三/公司 根证书.pem");

    settings.writeMailAccount({"张三", "a@b.c", "smtp.b.c", u" \u3000"_s, {}, {}});
    EXPECT_EQ(settings.readMailAccount().port, "25");
    EXPECT_EQ(settings.readMailAccount().login, QString());
    EXPECT_EQ(settings.readMailAccount().caFile, QString());
}

TEST(AppSettingsFolders, SettingsFolderBesideTheProgram)
{
    QTemporaryDir program;
    const QString folder = AppSettings::settingsFolderFor(program.path());
    EXPECT_EQ(folder, QDir::cleanPath(program.path() + "/缘网簿设置"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(AppSettingsFolders, InstalledProgramKeepsItsSettingsPerUser)
{
    // The layout cmake --install and the Debian package make: <prefix>/bin and <prefix>/share/applications.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir prefix;
    QDir(prefix.path()).mkpath("bin");
    const QString bin = prefix.filePath("bin");
    EXPECT_FALSE(AppSettings::isInstalledProgramFolder(bin));
    QDir(prefix.path()).mkpath("share/applications");
    QFile entry(prefix.filePath("share/applications/yuanwangbu.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    EXPECT_TRUE(AppSettings::isInstalledProgramFolder(bin));
    // The bin folder can be written here, as it can for root in /usr/bin; nothing is put beside the program.
    EXPECT_EQ(AppSettings::settingsFolderFor(bin), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    EXPECT_FALSE(QFileInfo::exists(bin + "/缘网簿设置"));
    QStandardPaths::setTestModeEnabled(false);
}

TEST(AppSettingsFolders, DriveRootIsAPrefixOfTheFolder)
{
    EXPECT_EQ(AppSettings::driveRootFor("/"), "");
    QTemporaryDir program;
    const QString root = AppSettings::driveRootFor(program.path());
    if (!root.isEmpty()) {
        EXPECT_TRUE(root.endsWith('/'));
        EXPECT_TRUE((program.path() + '/').startsWith(root));
    }
}

} // namespace
