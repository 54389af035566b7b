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

struct ManifestEntry {
    QString name; // the path inside the archive: the database's file name, or "相关资料/" + a relative path
    qint64 size = 0;
    QByteArray sha256; // raw, 32 bytes
};

struct Manifest {
    QString programVersion;
    QDateTime made;
    QString databaseName; // the database's file name, also its entry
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
// Whether an entry name may be unpacked: relative, "/" separated, no "." or ".." part, no backslash, no control
// character; either a plain ".edb" file name or a path below "相关资料/".
bool isSafeEntryName(const QString &name);

// The work of making one archive; everything but the snapshot may run on a worker thread.
struct BackupJob {
    QString snapshotPath;  // the copy of the database made by takeSnapshot
    QString databaseName;  // its name in the archive
    QString relatedFolder; // "相关资料/" beside the database; may be missing
    QString target;        // the archive to write; replaced only once the new one is complete
    Manifest manifest;     // version, date, record count and protection; the entries are added by write()
};

// Copies the open database consistently (PersonStore::copyFileTo) to a hidden file in the target's folder and
// fills the job's database fields. Runs on the thread that owns the store.
bool takeSnapshot(const PersonStore &store, const QString &databasePath, BackupJob &job, QString *error);

struct Outcome {
    bool ok = false;
    bool cancelled = false;
    QString error; // in the user's words
};

// Hashes every file, writes the archive beside the target under a temporary name, syncs it and renames it over
// the target. Removes the snapshot either way; a failure or a cancel leaves no archive and no temporary file.
// Progress counts each byte twice (hashing, then packing).
Outcome write(BackupJob &job, FileProgress *progress = nullptr);

// Reads the manifest of an archive and checks its names. Nothing when the archive cannot be opened or is not a
// backup of ours; error tells why.
std::optional<Manifest> inspect(const QString &archive, QString *error);

// Reads every entry back and compares it with the manifest; with a destination folder each entry is also written
// there (the folder is made). A missing, extra, damaged or altered entry fails with a message naming it; the
// caller then removes the destination. Progress counts each byte once.
Outcome verify(const QString &archive, const Manifest &manifest, const QString &destination = {},
               FileProgress *progress = nullptr);

// The files in the folder that unpacking the manifest would replace with other content: the database (under the
// name it is to have there) when it exists, and each related file that exists with another size or checksum.
QStringList conflicts(const Manifest &manifest, const QString &folder, const QString &databaseName);

// Moves the unpacked entries from staging into the folder, the database under databaseName. Each conflicting file
// (conflicts()) is first renamed aside by adding " (恢复前 <when>)" before its extension, never deleted; a related file
// that is already there with the same content stays as it is. The staging folder is removed afterwards. Stops at the
// first failure.
bool placeUnpacked(const Manifest &manifest, const QString &staging, const QString &folder, const QString &databaseName,
                   const QDateTime &when, QString *error);

// The name aside for a file replaced by a restore.
QString asideName(const QString &path, const QDateTime &when);

// Files of the folder, relative to it, in a stable order (sorted), descending into subfolders.
QStringList relatedFiles(const QString &relatedFolder);

} // namespace backup
} // namespace yw
