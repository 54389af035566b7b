#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace yw
{

class AppSettings;

namespace backup
{

// Sections of the settings file that hold the backup preferences; each has the single entry "SET".
namespace SettingKey
{
inline const QString AutoBackup = QStringLiteral("ZDBF");   // "真" when a database is backed up at each close
inline const QString KeepCount = QStringLiteral("BLFS");    // how many automatic backups are kept
inline const QString BackupFolder = QStringLiteral("BFML"); // the folder last chosen for a backup
} // namespace SettingKey

inline constexpr int DefaultKeep = 10;
inline constexpr int MaxKeep = 99;

struct Preferences {
    bool automatic = false;
    int keep = DefaultKeep; // 1 to MaxKeep; anything else in the file reads as the default
    QString folder;
};

Preferences readPreferences(const AppSettings &settings);
void writeAutomatic(AppSettings &settings, bool on);
// What a settings file the program has just begun gets: automatic backups on close, the newest DefaultKeep kept.
void writeNewSettingsDefaults(AppSettings &settings);
void writeKeep(AppSettings &settings, int keep);
void writeFolder(AppSettings &settings, const QString &folder);

// "<数据库名>-备份-2026年12月13日.zip" for a backup made by hand.
QString defaultArchiveName(const QString &databasePath, const QDate &day);
// The folder "备份" beside the database, ending in "/".
QString automaticFolder(const QString &databasePath);
// Where a restore keeps the files it replaces in the folder it restores into: a subfolder of that folder's backup
// folder named after the moment, so that a kept database never lies beside the restored one.
QString asideFolder(const QString &folder, const QDateTime &when);
// A new name in that folder, "<数据库名>-自动备份-20261213-235959.zip", with " 2", " 3" … added when two closes
// fall in the same second.
QString automaticArchivePath(const QString &databasePath, const QDateTime &now);
// The automatic backups of this database in its folder, newest first. Files of other names are never counted.
QStringList automaticArchives(const QString &databasePath);
// Deletes all but the newest keep automatic backups of the database; returns what was deleted.
QStringList pruneAutomatic(const QString &databasePath, int keep);

} // namespace backup
} // namespace yw
