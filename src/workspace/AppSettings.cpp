#include "workspace/AppSettings.h"

#include "common/Numbers.h"
#include "common/TextRules.h"
#include "platform/GbkCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <optional>
#include <utility>

// The file is INI text in the private-profile manner: "[section]" lines open sections, "name=value" lines are
// entries, names compare without regard to case, blanks around names and values do not count, the first of
// duplicate sections or entries wins, and every other line is kept as it is. A write reads the file, changes
// the one line (or adds the entry at the end of its section, or the section at the end of the file) and
// replaces the file atomically, so readers see either the old or the new file whole.

namespace yw
{

namespace
{

const QString FileName = QStringLiteral("SET.DLL");
const QString &SetEntry = SettingKey::Entry;
const QString MailSection = QStringLiteral("mail");
const QString SettingsSubfolder = QStringLiteral("缘网簿设置");
const QChar DriveMark(0x25B2); // "▲"

using Entries = QList<std::pair<QString, QString>>;

// Writes within this process are serialised so that two read-modify-write cycles cannot lose each other's change.
QMutex &writeMutex()
{
    static QMutex mutex;
    return mutex;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A value or name must stay on its line.
QString oneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

std::optional<QString> sectionOfLine(const QString &line)
{
    const QString text = trimBlanks(line);
    if (!text.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    return trimBlanks(close < 0 ? text.mid(1) : text.mid(1, close - 1));
}

bool entryOfLine(const QString &line, QString *name, QString *value)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    *name = trimBlanks(line.left(equals));
    if (value)
        *value = trimBlanks(line.mid(equals + 1));
    return true;
}

struct IniFile {
    QStringList lines;
    QString lineEnd = QStringLiteral("\r\n");

    // The line range [first, end) of the section's entries; first is -1 when the section is missing.
    std::pair<qsizetype, qsizetype> sectionRange(const QString &section) const
    {
        qsizetype first = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::optional<QString> name = sectionOfLine(lines.at(i));
            if (!name)
                continue;
            if (first >= 0)
                return {first, i};
            if (sameName(*name, section))
                first = i + 1;
        }
        return {first, lines.size()};
    }

    std::optional<QString> value(const QString &section, const QString &entry) const
    {
        const auto [first, end] = sectionRange(section);
        if (first < 0)
            return std::nullopt;
        QString name;
        QString text;
        for (qsizetype i = first; i < end; ++i) {
            if (entryOfLine(lines.at(i), &name, &text) && sameName(name, entry))
                return text;
        }
        return std::nullopt;
    }

    void setValue(const QString &section, const QString &entry, const QString &text)
    {
        const auto [first, end] = sectionRange(section);
        if (first < 0) {
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(entry + QLatin1Char('=') + text);
            return;
        }
        QString name;
        qsizetype lastFilled = first - 1;
        for (qsizetype i = first; i < end; ++i) {
            if (entryOfLine(lines.at(i), &name, nullptr) && sameName(name, entry)) {
                lines[i] = name + QLatin1Char('=') + text;
                return;
            }
            if (!trimBlanks(lines.at(i)).isEmpty())
                lastFilled = i;
        }
        // After the section's last line, before the blank lines that separate it from the next one.
        lines.insert(lastFilled + 1, entry + QLatin1Char('=') + text);
    }
};

// A missing file is an empty one; a file that exists but cannot be read gives nothing, so that it is never
// overwritten with only the entry being written.
std::optional<IniFile> loadIni(const QString &path)
{
    IniFile ini;
    QFile file(path);
    if (!file.exists())
        return ini;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    bool decoded = false;
    const QString text = GbkCodec::decode(bytes, &decoded);
    if (!decoded)
        return std::nullopt;
    if (text.isEmpty())
        return ini;

    // Written back with the line ends the file already uses.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak >= 0 && (firstBreak == 0 || text.at(firstBreak - 1) != QLatin1Char('\r')))
        ini.lineEnd = QStringLiteral("\n");

    ini.lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        ini.lines.removeLast();
    // Every carriage return before a line break goes: a line written with "\r\r\n" must not keep a "\r" in its
    // value that a rewrite with single line ends would then drop.
    for (QString &line : ini.lines) {
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return ini;
}

void saveIni(const QString &path, const IniFile &ini)
{
    QString text;
    for (const QString &line : ini.lines)
        text += line + ini.lineEnd;
    bool encoded = false;
    const QByteArray bytes = GbkCodec::encode(text, &encoded);
    if (!encoded)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

void writeEntries(const QString &path, const QString &section, const Entries &entries)
{
    QMutexLocker locker(&writeMutex());
    std::optional<IniFile> ini = loadIni(path);
    if (!ini)
        return;
    for (const auto &[entry, text] : entries)
        ini->setValue(oneLine(section), oneLine(entry), oneLine(text));
    saveIni(path, *ini);
}

QString normalisedRoot(const QString &root)
{
    QString text = QDir::fromNativeSeparators(root);
    if (text == QLatin1String("/"))
        return {};
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

} // namespace

AppSettings::AppSettings(const QString &settingsFolder, const QString &runDriveRoot)
    : m_folder(settingsFolder), m_driveRoot(normalisedRoot(runDriveRoot))
{
}

QString AppSettings::settingsFolderFor(const QString &programFolder)
{
    if (!programFolder.isEmpty() && !isInstalledProgramFolder(programFolder)) {
        QString beside = QDir::cleanPath(programFolder + QLatin1Char('/') + SettingsSubfolder);
        if (QDir().mkpath(beside) && QFileInfo(beside).isWritable())
            return beside;
    }
    QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(perUser);
    return perUser;
}

bool AppSettings::isInstalledProgramFolder(const QString &programFolder)
{
    return !programFolder.isEmpty() &&
           QFileInfo::exists(programFolder + QStringLiteral("/../share/applications/yuanwangbu.desktop"));
}

QString AppSettings::driveRootFor(const QString &folder)
{
    const QStorageInfo volume(folder);
    if (!volume.isValid())
        return {};
    return normalisedRoot(volume.rootPath());
}

QString AppSettings::filePath() const
{
    return QDir::cleanPath(m_folder + QLatin1Char('/') + FileName);
}

QString AppSettings::read(const QString &section, const QString &entry, const QString &defaultValue) const
{
    const std::optional<IniFile> ini = loadIni(filePath());
    if (!ini)
        return defaultValue;
    return ini->value(section, entry).value_or(defaultValue);
}

void AppSettings::write(const QString &section, const QString &entry, const QString &text)
{
    writeEntries(filePath(), section, {{entry, text}});
}

QString AppSettings::defaultSetting(const QString &key)
{
    static const QString True = text::logicalText(true);
    static const QString False = text::logicalText(false);
    static const Entries defaults = {
        {SettingKey::InterfaceColour, QString()},
        {SettingKey::HideEvaluation, False},
        {SettingKey::HideCustomer, False},
        {SettingKey::HideEvents, False},
        {SettingKey::HideSearch, True},
        {SettingKey::HideSettings, True},
        {SettingKey::HidePrint, True},
        {SettingKey::HideTools, True},
        {SettingKey::AutoReminder, True},
        {SettingKey::ReminderOncePerDay, False},
        {SettingKey::ChartColour, QStringLiteral("255")},
        {SettingKey::CommonGroups, QString()},
        {SettingKey::ShowStartChooser, True},
        {SettingKey::DatabaseFolder, QString()},
        {SettingKey::BirthdayReminder, True},
        {SettingKey::BirthdayAdvance, QStringLiteral("3")},
    };
    for (const auto &[name, value] : defaults) {
        if (sameName(name, key))
            return value;
    }
    return {};
}

QString AppSettings::readSetting(const QString &key) const
{
    return read(key, SetEntry, defaultSetting(key));
}

void AppSettings::writeSetting(const QString &key, const QString &text)
{
    write(key, SetEntry, text);
}

bool AppSettings::readLogical(const QString &key) const
{
    const QString text = readSetting(key);
    if (sameName(key, SettingKey::ReminderOncePerDay))
        return text != text::logicalText(false);
    return text::isTrueText(text);
}

void AppSettings::writeLogical(const QString &key, bool value)
{
    writeSetting(key, text::logicalText(value));
}

qint64 AppSettings::readColour(const QString &key) const
{
    const QString text = readSetting(key);
    if (text.isEmpty() && sameName(key, SettingKey::InterfaceColour))
        return DefaultColour;
    return num::truncToInt(num::leadingNumber(text));
}

void AppSettings::writeColour(const QString &key, qint64 colour)
{
    writeSetting(key, QString::number(colour));
}

// "▲" stands for the root of the volume the program runs from, so a folder on a removable drive stays valid when
// the drive is mounted elsewhere. Only a leading root is replaced: a root-like text further inside a path (such as
// "/home/me/media/usb/" for the root "/media/usb/") is an ordinary part of that path and must not follow the drive.
// The root compares without regard to case, as drive letters do. When the program runs from the root file system
// nothing is replaced on writing, and a "▲" written from a removable drive reads as "/", the root of the volume
// the program now runs from.
QString AppSettings::readDatabaseFolder() const
{
    QString folder = readSetting(SettingKey::DatabaseFolder);
    if (folder.isEmpty())
        return {};
    if (folder.startsWith(DriveMark))
        folder = (m_driveRoot.isEmpty() ? QStringLiteral("/") : m_driveRoot) + folder.mid(1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void AppSettings::writeDatabaseFolder(const QString &folder)
{
    QString text = QDir::fromNativeSeparators(folder);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    if (!m_driveRoot.isEmpty() && text.startsWith(m_driveRoot, Qt::CaseInsensitive))
        text = DriveMark + text.mid(m_driveRoot.size());
    writeSetting(SettingKey::DatabaseFolder, text);
}

MailAccount AppSettings::readMailAccount() const
{
    const std::optional<IniFile> ini = loadIni(filePath());
    if (!ini)
        return {};
    auto entry = [&](const QString &name) { return ini->value(MailSection, name).value_or(QString()); };
    return {entry(QStringLiteral("name")), entry(QStringLiteral("mail")),      entry(QStringLiteral("Servers")),
            entry(QStringLiteral("Port")), entry(QStringLiteral("LoginName")), entry(QStringLiteral("CaFile"))};
}

void AppSettings::writeMailAccount(const MailAccount &account)
{
    QString port = text::toHalfWidth(text::removeAllSpaces(account.port));
    if (port.isEmpty())
        port = QStringLiteral("25");
    writeEntries(filePath(), MailSection,
                 {
                     {QStringLiteral("name"), text::trimLine(account.name)},
                     {QStringLiteral("mail"), text::toHalfWidth(text::trimLine(account.mail).toLower())},
                     {QStringLiteral("Servers"), text::removeAllSpaces(account.server)},
                     {QStringLiteral("Port"), port},
                     {QStringLiteral("LoginName"), text::trimLine(account.login)},
                     {QStringLiteral("CaFile"), text::trimLine(account.caFile)},
                 });
}

} // namespace yw
