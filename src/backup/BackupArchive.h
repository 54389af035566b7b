#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace yw
{

class PersonStore;
struct FileProgress;

// A backup archive: one .zip holding a database file exactly as it lay on disk (still encrypted when it has a
// password), its folder "相关资料/" and the manifest "缘网簿备份.json", which lists every other entry with its
// size and SHA-256. An archive is only believed when every entry it lists is present, no other entry is, and
// every entry reads back with its size and checksum.
namespace backup
{

// The most bytes a manifest may list, for one entry and for all of them together: every size a double holds
// exactly, far beyond any real database.
inline constexpr qint64 MaxEntryBytes = (qint64(1) << 53) - 1;

struct ManifestEntry {
    QString name; // the path inside the archive: the database's file name, or "相关资料/" + a relative path
    qint64 size = 0;
    QByteArray sha256; // raw, 32 bytes
};

struct Manifest {
    QString programVersion;
    QDateTime made;
    QString databaseName; // the database's file name, also its entry
    // The folder the database lay in when it was backed up (absolute, "/" separated; empty in older archives): only
    // ever offered as where to restore, never written to without the user's choice.
    QString databaseFolder;
    int recordCount = 0;
    bool protectedDatabase = false;
    std::vector<ManifestEntry> entries; // the database first

    QByteArray toJson() const;
    // Nothing when the text is not a manifest of ours, or names an entry that could lead outside the folder it
    // is unpacked into.
    static std::optional<Manifest> fromJson(const QByteArray &json);
};

// The manifest's own entry.
QString manifestName();
// The folder of the related files, inside the archive and beside a database: "相关资料".
QString relatedFolderName();
// Whether an entry name may be unpacked: relative, "/" separated, no empty, "." or ".." part, no backslash, no NUL;
// either a plain ".edb" file name or a path below "相关资料/". Other characters, line breaks and tabs included, are
// allowed: the system takes them in file names, and they are shown as plain text.
bool isSafeEntryName(const QString &name);

// The work of making one archive; everything but the snapshot may run on a worker thread.
struct BackupJob {
    QString snapshotPath;  // the copy of the database made by takeSnapshot
    QString partPath;      // the archive while it is written, beside the target (named by takeSnapshot)
    QString databaseName;  // its name in the archive
    QString relatedFolder; // "相关资料/" beside the database; may be missing
    QString target;        // the archive to write; replaced only once the new one is complete
    Manifest manifest;     // version, date, record count and protection; the entries are added by write()
};

// Copies the open database consistently (PersonStore::copyFileTo) to a hidden file in the target's folder, no more
// readable than the database, and fills the job's database fields. Leftovers of killed backups in that folder are
// removed first (removeLeftovers). Runs on the thread that owns the store.
bool takeSnapshot(const PersonStore &store, const QString &databasePath, BackupJob &job, QString *error);

struct Outcome {
    bool ok = false;
    bool cancelled = false;
    QString error;       // in the user's words
    QStringList leftOut; // related files (relative to their folder) that could not be packed, see relatedFiles()
};

// Hashes every file, writes the archive beside the target under a temporary name (no more readable than the
// snapshot, from its first byte), syncs it and renames it over the target. Removes the snapshot either way; a failure
// or a cancel leaves no archive and no temporary file. Progress counts each byte twice (hashing, then packing).
Outcome write(BackupJob &job, FileProgress *progress = nullptr);

// Reads the manifest of an archive and checks its names. Nothing when the archive cannot be opened or is not a
// backup of ours; error tells why.
std::optional<Manifest> inspect(const QString &archive, QString *error);

// Reads every entry back and compares it with the manifest, never more of an entry than the manifest lists; with a
// destination folder each entry is also written there as a new file no more readable than the archive (the folder
// is made). A missing, extra, damaged or altered entry fails with a message naming it; the
// caller then removes the destination. Progress counts each byte once.
Outcome verify(const QString &archive, const Manifest &manifest, const QString &destination = {},
               FileProgress *progress = nullptr);

// The files in the folder that unpacking the manifest would replace with other content: the database (under the
// name it is to have there) when it exists, and each related file that exists with another size or checksum or
// as anything but a regular file (a link above all).
QStringList conflicts(const Manifest &manifest, const QString &folder, const QString &databaseName);

// Moves the unpacked entries from staging into the folder, the database under databaseName. Each conflicting file
// (conflicts()) is first moved aside into asideFolder(folder, when) at the same relative place, never deleted; a
// related file that is already there with the same content stays as it is. Files are moved with rename(2) and never
// replace or write through anything, a link included; a link or file where a folder is needed stops it before anything
// moves. A failure takes back every step made, and the error says whether the folder is as it was. The staging
// folder is removed afterwards.
bool placeUnpacked(const Manifest &manifest, const QString &staging, const QString &folder, const QString &databaseName,
                   const QDateTime &when, QString *error);

// The regular files of the folder (and links to such), relative to it, in a stable order (sorted), descending into
// subfolders but not into linked ones. A file whose name cannot be an entry name unchanged (bytes that are not
// UTF-8, a backslash) is listed in leftOut instead, as is a subfolder that cannot be read.
QStringList relatedFiles(const QString &relatedFolder, QStringList *leftOut = nullptr);

// Removes what killed backups and restores left in the folder: files and staging folders of our own naming whose
// process is gone, or that are more than a day old. Files of any other name are never touched. Returns the paths
// removed.
QStringList removeLeftovers(const QString &folder);

// A new, private staging folder for a restore into folder, after removeLeftovers. Empty, with error, on failure.
QString makeStagingFolder(const QString &folder, QString *error);

} // namespace backup
} // namespace yw
