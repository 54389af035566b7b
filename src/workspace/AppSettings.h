#pragma once

#include <QString>

namespace yw
{

// Section names of the general settings; each holds the single entry "SET".
namespace SettingKey
{
inline const QString InterfaceColour = QStringLiteral("JMYS");
inline const QString HideEvaluation = QStringLiteral("YCRJPG");
inline const QString HideCustomer = QStringLiteral("YCKHPG");
inline const QString HideEvents = QStringLiteral("YCSWCL");
inline const QString HideSearch = QStringLiteral("YCSS");
inline const QString HideSettings = QStringLiteral("YCSZ");
inline const QString HidePrint = QStringLiteral("YCDY");
inline const QString HideTools = QStringLiteral("YCGJ");
inline const QString AutoReminder = QStringLiteral("ZDTX");
inline const QString ReminderOncePerDay = QStringLiteral("DRZTXYC");
inline const QString ChartColour = QStringLiteral("ZZTS");
inline const QString CommonGroups = QStringLiteral("TYFZ");
inline const QString ShowStartChooser = QStringLiteral("SYDLC");
inline const QString DatabaseFolder = QStringLiteral("SJKML");
// Birthday reminders: on or off, and the days ahead (0 to 30).
inline const QString BirthdayReminder = QStringLiteral("SRTX");
inline const QString BirthdayAdvance = QStringLiteral("SRTQ");
// The one entry of each of these sections.
inline const QString Entry = QStringLiteral("SET");
} // namespace SettingKey

// The colour value that stands for each control's own default background.
inline constexpr qint64 DefaultColour = -16777216;

struct MailAccount {
    QString name;
    QString mail;
    QString server;
    QString port;
    QString login;  // the login name; empty: the whole address
    QString caFile; // a file of further certificate authorities for the server; empty: the system's alone
};

// The settings file "SET.DLL": a GBK INI file with private-profile semantics. Every read and every write goes to
// the file at once; a missing file, section or entry reads as the default; failures are silent.
class AppSettings
{
public:
    // settingsFolder: where "SET.DLL" lives (with or without a trailing "/"). runDriveRoot: the mount point of the
    // volume holding the program's folder, which "SJKML" stores as "▲"; empty (or "/") means nothing is replaced.
    AppSettings(const QString &settingsFolder, const QString &runDriveRoot);

    // The subfolder "缘网簿设置" of the program's folder when it can be written and the program is not an
    // installed one, else the per-user configuration folder. Creates it when missing. Returned without a trailing
    // "/".
    static QString settingsFolderFor(const QString &programFolder);
    // Whether the folder is the bin folder of an installation (cmake --install, the Debian package): its
    // share/applications holds the program's menu entry. Such a program keeps nothing beside itself.
    static bool isInstalledProgramFolder(const QString &programFolder);
    // The mount point of the volume that holds the folder, with a trailing "/"; empty when that is "/".
    static QString driveRootFor(const QString &folder);

    QString settingsFolder() const { return m_folder; }
    QString filePath() const;
    QString runDriveRoot() const { return m_driveRoot; }

    QString read(const QString &section, const QString &entry, const QString &defaultValue = {}) const;
    void write(const QString &section, const QString &entry, const QString &text);

    // Entry "SET" of a general setting's section, with the default of the settings table when missing.
    QString readSetting(const QString &key) const;
    void writeSetting(const QString &key, const QString &text);
    // The default of a general setting; empty for a key the table does not know.
    static QString defaultSetting(const QString &key);

    // Logical settings by the reading rule of each key ("DRZTXYC" is true unless exactly "假", every other
    // logical setting true only if exactly "真"); written as "真"/"假".
    bool readLogical(const QString &key) const;
    void writeLogical(const QString &key, bool value);

    // Colour settings: the text truncated to an integer, so a non-numeric text reads as 0. An empty "JMYS"
    // reads as DefaultColour.
    qint64 readColour(const QString &key) const;
    void writeColour(const QString &key, qint64 colour);

    // "SJKML" with "▲" replaced by the drive root, and written with the drive root replaced by "▲".
    QString readDatabaseFolder() const;
    void writeDatabaseFolder(const QString &folder);

    // The section "mail" without the password, which lives in the keychain.
    MailAccount readMailAccount() const;
    void writeMailAccount(const MailAccount &account); // applies the normalisations of each entry

private:
    QString m_folder;
    QString m_driveRoot;
};

} // namespace yw
