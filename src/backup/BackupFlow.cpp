#include "backup/BackupFlow.h"

#include "backup/BackupArchive.h"
#include "backup/BackupSettings.h"
#include "files/FileProgress.h"
#include "files/FileWork.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "store/PersonStore.h"
#include "workspace/AppSettings.h"
#include "workspace/AppState.h"
#include "workspace/WaitCursor.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>

namespace yw
{

namespace
{

const QString NeedDatabase = QStringLiteral("请打开一个数据库或新建一个数据库再操作。");
const QString ArchiveFilter = QStringLiteral("缘网簿备份（*.zip） (*.zip)");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo x(a), y(b);
    const QString ca = x.canonicalFilePath(), cb = y.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath());
}

// The related files a backup could not take, for its final message; empty when it took them all.
QString leftOutText(const QStringList &leftOut)
{
    if (leftOut.isEmpty())
        return {};
    QStringList shown;
    for (const QString &name : leftOut.mid(0, 10))
        shown << QStringLiteral("“%1”").arg(native(name));
    if (leftOut.size() > 10)
        shown << QStringLiteral("等 %1 个").arg(leftOut.size());
    return QStringLiteral(
               "\n\n相关资料里的%1没有备份：名字里有反斜杠或无法转换的字符（或文件夹无法读取）。请给它们改名后再备份。")
        .arg(shown.join(QStringLiteral("、")));
}

} // namespace

BackupFlow::BackupFlow(Workspace &window, const QString &programVersion) : m_window(window), m_version(programVersion)
{
}

QString BackupFlow::startFolder() const
{
    QString remembered = backup::readPreferences(m_window.settings()).folder;
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    if (!m_window.state().databaseFolder.isEmpty())
        return m_window.state().databaseFolder;
    return m_window.state().runFolder;
}

void BackupFlow::rememberFolder(const QString &path)
{
    backup::writeFolder(m_window.settings(), QFileInfo(path).absolutePath());
}

bool BackupFlow::backUpByHand()
{
    Dialogs &dialogs = m_window.dialogs();
    AppState &state = m_window.state();
    if (!state.databaseOpen) {
        dialogs.inform(NeedDatabase);
        return false;
    }
    // What an edit still holds belongs in the backup: it is settled first.
    if (!m_window.settlePendingEdit())
        return false;
    QString folder = startFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString target = dialogs.saveFile(QStringLiteral("备份数据库"),
                                      folder + backup::defaultArchiveName(state.databasePath, m_window.clock().today()),
                                      ArchiveFilter, OverwriteCheck::ByCaller);
    if (target.isEmpty())
        return false;
    target = QDir::fromNativeSeparators(target);
    if (!target.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        target += QStringLiteral(".zip");
    target = QFileInfo(target).absoluteFilePath();
    if (samePath(target, state.databasePath)) {
        dialogs.inform(QStringLiteral("不能把备份写到正在使用的数据库上。"));
        return false;
    }
    if (QFileInfo::exists(target) &&
        !dialogs.ask(QStringLiteral("文件“%1”已存在，是否用新的备份替换它？").arg(native(target))))
        return false;
    rememberFolder(target);

    backup::BackupJob job;
    job.target = target;
    job.relatedFolder = state.relatedFilesFolder;
    job.manifest.programVersion = m_version;
    job.manifest.made = m_window.clock().now();
    QString error;
    {
        WaitCursor wait;
        if (!backup::takeSnapshot(m_window.store(), state.databasePath, job, &error)) {
            wait.release();
            dialogs.fail(error);
            return false;
        }
    }
    FileProgress progress;
    backup::Outcome outcome;
    FileWork::run(m_window.widget(), QStringLiteral("正在备份数据库……"), progress,
                  [&] { outcome = backup::write(job, &progress); });
    if (outcome.cancelled)
        return false;
    if (!outcome.ok) {
        dialogs.fail(outcome.error);
        return false;
    }
    dialogs.inform(QStringLiteral("数据库已备份到“%1”。").arg(native(target)) + leftOutText(outcome.leftOut));
    return true;
}

bool BackupFlow::backUpOnClose()
{
    AppState &state = m_window.state();
    const backup::Preferences prefs = backup::readPreferences(m_window.settings());
    if (!prefs.automatic || !state.databaseOpen || !m_window.store().isOpen())
        return true;
    backup::BackupJob job;
    job.target = backup::automaticArchivePath(state.databasePath, m_window.clock().now());
    job.relatedFolder = state.relatedFilesFolder;
    job.manifest.programVersion = m_version;
    job.manifest.made = m_window.clock().now();
    QString error;
    QStringList leftOut;
    bool ok;
    {
        WaitCursor wait;
        ok = backup::takeSnapshot(m_window.store(), state.databasePath, job, &error);
    }
    if (ok) {
        FileProgress progress;
        backup::Outcome outcome;
        FileWork::run(m_window.widget(), QStringLiteral("正在自动备份数据库……"), progress,
                      [&] { outcome = backup::write(job, &progress); });
        if (outcome.cancelled)
            return false;
        ok = outcome.ok;
        error = outcome.error;
        leftOut = outcome.leftOut;
    }
    if (!ok) {
        m_window.dialogs().fail(QStringLiteral("自动备份失败。") + error);
        return false;
    }
    if (!leftOut.isEmpty())
        m_window.dialogs().inform(QStringLiteral("数据库已自动备份到“%1”。").arg(native(job.target)) +
                                  leftOutText(leftOut));
    // Older backups go only once the new one is whole.
    backup::pruneAutomatic(state.databasePath, prefs.keep);
    return true;
}

QString BackupFlow::restoreFolderFor(const backup::Manifest &manifest, const QString &archive,
                                     const QString &lastDatabaseFolder)
{
    auto folderOk = [](const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); };
    auto withSlash = [](const QString &path) {
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    };
    // Where the database lay when it was backed up; for an older archive, the folder holding the backup folder it
    // lies in; then the folder of the last database used; the archive's own folder at the least.
    if (folderOk(manifest.databaseFolder))
        return withSlash(manifest.databaseFolder);
    const QFileInfo archiveInfo(archive);
    const QDir archiveFolder = archiveInfo.absoluteDir();
    if (archiveFolder.dirName() == QStringLiteral("备份")) {
        QDir parent = archiveFolder;
        if (parent.cdUp())
            return withSlash(parent.absolutePath());
    }
    if (folderOk(lastDatabaseFolder))
        return withSlash(lastDatabaseFolder);
    return withSlash(archiveInfo.absolutePath());
}

bool BackupFlow::restore(const RestoreSteps &steps)
{
    const QString archive = QDir::fromNativeSeparators(
        m_window.dialogs().openFile(QStringLiteral("从备份恢复"), startFolder(), ArchiveFilter));
    if (archive.isEmpty())
        return false;
    return restoreFrom(archive, steps);
}

QString BackupFlow::newestArchiveOf(const QString &databasePath) const
{
    const QFileInfo database(databasePath);
    const QString stem = database.completeBaseName();
    QStringList folders = {backup::automaticFolder(databasePath), database.absolutePath() + QLatin1Char('/')};
    const QString chosen = backup::readPreferences(m_window.settings()).folder;
    if (!chosen.isEmpty())
        folders << chosen;
    QString newest;
    QDateTime newestTime;
    for (const QString &folder : std::as_const(folders)) {
        const QFileInfoList found = QDir(folder).entryInfoList(
            {stem + QStringLiteral("-自动备份-*.zip"), stem + QStringLiteral("-备份-*.zip")}, QDir::Files, QDir::Time);
        if (!found.isEmpty() && (newest.isEmpty() || found.first().lastModified() > newestTime)) {
            newest = found.first().absoluteFilePath();
            newestTime = found.first().lastModified();
        }
    }
    return newest;
}

bool BackupFlow::restoreFrom(const QString &archive, const RestoreSteps &steps)
{
    Dialogs &dialogs = m_window.dialogs();
    rememberFolder(archive);
    QString error;
    std::optional<backup::Manifest> manifest;
    {
        WaitCursor wait;
        manifest = backup::inspect(archive, &error);
    }
    if (!manifest) {
        dialogs.fail(error);
        return false;
    }
    // Every entry is read and checked before anything is written anywhere.
    {
        FileProgress progress;
        backup::Outcome checked;
        FileWork::run(m_window.widget(), QStringLiteral("正在检查备份……"), progress,
                      [&] { checked = backup::verify(archive, *manifest, {}, &progress); });
        if (checked.cancelled)
            return false;
        if (!checked.ok) {
            dialogs.fail(checked.error);
            return false;
        }
    }

    const QString folder = restoreFolderFor(*manifest, archive, m_window.state().databaseFolder);
    QString target = dialogs.saveFile(QStringLiteral("恢复数据库到"), folder + manifest->databaseName,
                                      QStringLiteral("数据库文件（*.edb ） (*.edb)"), OverwriteCheck::ByCaller);
    if (target.isEmpty())
        return false;
    target = QDir::fromNativeSeparators(target);
    if (!target.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive))
        target += QStringLiteral(".edb");
    const QFileInfo targetInfo(target);
    target = targetInfo.absoluteFilePath();
    const QString targetFolder = targetInfo.absolutePath();
    const QString databaseName = targetInfo.fileName();
    if (m_window.state().databaseOpen && samePath(target, m_window.state().databasePath)) {
        dialogs.inform(QStringLiteral("不能恢复到正在使用的数据库“%1”上，请另选文件名或文件夹。").arg(native(target)));
        return false;
    }
    const QStringList inTheWay = backup::conflicts(*manifest, targetFolder, databaseName);
    if (!inTheWay.isEmpty()) {
        QStringList shown;
        for (const QString &path : inTheWay.mid(0, 5))
            shown << QStringLiteral("“%1”").arg(native(path));
        if (inTheWay.size() > 5)
            shown << QStringLiteral("等 %1 个文件").arg(inTheWay.size());
        if (!dialogs.ask(QStringLiteral("恢复将替换已有的%1。原有的文件会移到“备份”文件夹中以“恢复前”和时间为名的"
                                        "文件夹里保留，不会删除。是否继续？")
                             .arg(shown.join(QStringLiteral("、")))))
            return false;
    }

    // Unpacked into a hidden folder beside the target first, checked again on the way; only a whole unpack is
    // moved into place.
    const QString staging = backup::makeStagingFolder(targetFolder, &error);
    if (staging.isEmpty()) {
        dialogs.fail(error);
        return false;
    }
    FileProgress progress;
    backup::Outcome unpacked;
    FileWork::run(m_window.widget(), QStringLiteral("正在恢复数据库……"), progress,
                  [&] { unpacked = backup::verify(archive, *manifest, staging, &progress); });
    if (!unpacked.ok) {
        QDir(staging).removeRecursively();
        if (!unpacked.cancelled)
            dialogs.fail(unpacked.error);
        return false;
    }
    const bool wasOpen = m_window.state().databaseOpen;
    if (!steps.closeCurrent()) {
        QDir(staging).removeRecursively();
        return false;
    }
    bool placed;
    {
        WaitCursor wait;
        placed = backup::placeUnpacked(*manifest, staging, targetFolder, databaseName, m_window.clock().now(), &error);
    }
    if (!placed) {
        // The error says whether the folder is as it was; the database that was open stays closed.
        dialogs.fail(QStringLiteral("恢复没有完成：") + error +
                     (wasOpen ? QStringLiteral("原来打开的数据库已关闭，需要时请重新打开。") : QString()));
        return false;
    }
    return steps.open(target);
}

} // namespace yw
