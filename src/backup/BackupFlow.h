#pragma once

#include "backup/BackupArchive.h"

#include <QString>

#include <functional>

namespace yw
{

class Workspace;

// The user's work with backups: "备份数据库…", the automatic backup at each close of a database, and "从备份恢复…",
// with every dialog, message and progress window on the way. Archive work runs on a worker thread behind the wait
// cursor and, when it lasts, a progress dialog with a cancel button.
class BackupFlow
{
public:
    BackupFlow(Workspace &window, const QString &programVersion);

    // Backs up the open database and its related files into an archive the user names. True when one was written.
    bool backUpByHand();
    // Part of every normal close, while the database is still open: when the setting asks for it, an archive into
    // "备份" beside the database, keeping the newest ones the setting says. True when nothing was to be done or the
    // backup was written.
    bool backUpOnClose();

    struct RestoreSteps {
        // Settles the pending edit and closes the open database; false keeps everything as it is.
        std::function<bool()> closeCurrent;
        // The normal open flow for the restored file (password prompt and messages included).
        std::function<bool(const QString &)> open;
    };
    // Checks an archive the user chooses, unpacks it beside a database path the user names and opens it. The open
    // database is never the target; files in the way are renamed aside after a question, never deleted. True when
    // the restored database is open.
    bool restore(const RestoreSteps &steps);
    // The restore from a chosen archive onwards (the archive dialog already answered).
    bool restoreFrom(const QString &archive, const RestoreSteps &steps);

    // The folder a restore proposes for the database.
    static QString restoreFolderFor(const backup::Manifest &manifest, const QString &archive,
                                    const QString &lastDatabaseFolder);
    // The newest archive of the database at this path, made by hand or automatically, in the folders the program
    // puts them ("备份" beside it, the folder last chosen for a backup, the database's own folder); empty if none.
    QString newestArchiveOf(const QString &databasePath) const;

private:
    QString startFolder() const;
    void rememberFolder(const QString &path);

    Workspace &m_window;
    QString m_version;
};

} // namespace yw
