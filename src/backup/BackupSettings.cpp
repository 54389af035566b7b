#include "backup/BackupSettings.h"

#include "common/TextRules.h"
#include "workspace/AppSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace yw::backup
{

namespace
{

const QString &SetEntry = yw::SettingKey::Entry;

QString stemOf(const QString &databasePath)
{
    return QFileInfo(databasePath).completeBaseName();
}

QString automaticPrefix(const QString &databasePath)
{
    return stemOf(databasePath) + QStringLiteral("-自动备份-");
}

} // namespace

Preferences readPreferences(const AppSettings &settings)
{
    Preferences p;
    p.automatic = settings.read(SettingKey::AutoBackup, SetEntry) == text::logicalText(true);
    bool ok = false;
    const int keep = settings.read(SettingKey::KeepCount, SetEntry).trimmed().toInt(&ok);
    p.keep = ok && keep >= 1 && keep <= MaxKeep ? keep : DefaultKeep;
    p.folder = settings.read(SettingKey::BackupFolder, SetEntry);
    return p;
}

void writeAutomatic(AppSettings &settings, bool on)
{
    settings.write(SettingKey::AutoBackup, SetEntry, text::logicalText(on));
}

void writeNewSettingsDefaults(AppSettings &settings)
{
    writeAutomatic(settings, true);
    writeKeep(settings, DefaultKeep);
}

void writeKeep(AppSettings &settings, int keep)
{
    settings.write(SettingKey::KeepCount, SetEntry, QString::number(std::clamp(keep, 1, MaxKeep)));
}

void writeFolder(AppSettings &settings, const QString &folder)
{
    settings.write(SettingKey::BackupFolder, SetEntry, folder);
}

QString defaultArchiveName(const QString &databasePath, const QDate &day)
{
    return stemOf(databasePath) +
           QStringLiteral("-备份-%1年%2月%3日.zip").arg(day.year()).arg(day.month()).arg(day.day());
}

QString automaticFolder(const QString &databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/备份/");
}

QString asideFolder(const QString &folder, const QDateTime &when)
{
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    base += QStringLiteral("备份/恢复前 ") + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString path = base;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = base + QStringLiteral(" %1").arg(n);
    return path + QLatin1Char('/');
}

QString automaticArchivePath(const QString &databasePath, const QDateTime &now)
{
    const QString base =
        automaticFolder(databasePath) + automaticPrefix(databasePath) + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = base + QStringLiteral(".zip");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral(" %1.zip").arg(n, 2, 10, QLatin1Char('0'));
    return path;
}

QStringList automaticArchives(const QString &databasePath)
{
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(automaticPrefix(databasePath)) +
                                     QStringLiteral("\\d{8}-\\d{6}( \\d{2,})?\\.zip$"));
    QStringList found;
    const QDir folder(automaticFolder(databasePath));
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        if (pattern.match(name).hasMatch())
            found << folder.filePath(name);
    // The stamp sorts as text; a same-second suffix " 02" sorts after the plain name, as it was made later.
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        auto key = [](const QString &s) { return s.left(s.size() - 4); };
        return key(a) > key(b);
    });
    return found;
}

QStringList pruneAutomatic(const QString &databasePath, int keep)
{
    QStringList removed;
    const QStringList archives = automaticArchives(databasePath);
    for (qsizetype i = std::max(keep, 1); i < archives.size(); ++i)
        if (QFile::remove(archives[i]))
            removed << archives[i];
    return removed;
}

} // namespace yw::backup
