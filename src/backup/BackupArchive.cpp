#include "backup/BackupArchive.h"
#include "backup/BackupSettings.h"

#include "files/FileProgress.h"
#include "platform/FileSync.h"
#include "store/PersonStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yw::backup
{

namespace
{

const QString FormatName = QStringLiteral("yuanwangbu-backup");
constexpr int FormatVersion = 1;
constexpr qint64 BlockBytes = 1 << 20;
// Leftovers of work that was killed are only removed when they are this old, unless the process that made them is
// known to be gone.
constexpr qint64 StaleSeconds = 24 * 3600;

// The names of our own work files, in the folder of an archive or of a restore: "<tag>-<process id>-<8 hex>"
// followed by ".snapshot" (the copy of the database), ".part" (the archive being written) with libzip's
// ".XXXXXX" for its temporary file, or nothing (the staging folder of a restore). The process id tells a leftover
// from work under way.
const QString BackupTag = QStringLiteral(".缘网簿备份");
const QString RestoreTag = QStringLiteral(".缘网簿恢复");

QString workName(const QString &tag)
{
    return QStringLiteral("%1-%2-%3")
        .arg(tag)
        .arg(qint64(::getpid()))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

struct LinkInfo {
    bool exists = false;
    bool link = false;
    bool directory = false;
    bool regular = false;
};

// What is at the path itself, a link not followed.
LinkInfo lookAt(const QString &path)
{
    LinkInfo info;
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return info;
    info.exists = true;
    info.link = S_ISLNK(st.st_mode);
    info.directory = S_ISDIR(st.st_mode);
    info.regular = S_ISREG(st.st_mode);
    return info;
}

bool processGone(qint64 pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && pid != qint64(::getpid()) &&
           ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

const QRegularExpression &workPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.缘网簿(?:备份|恢复)-(\\d{1,10})-[0-9a-f]{8}(?:\\.snapshot|\\.part(?:\\.[A-Za-z0-9]{6})?)?$"));
    return pattern;
}

// The names earlier versions gave the same files, without a process id.
const QRegularExpression &earlierWorkPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:\\..+\\.zip\\.[0-9a-f]{8}\\.snapshot|.+\\.zip\\.part\\.[A-Za-z0-9]{6}|\\.缘网簿恢复-[0-9a-f]{8})$"));
    return pattern;
}

bool isWorkFile(const QString &fileName)
{
    return workPattern().match(fileName).hasMatch();
}

// Renames without ever replacing what is at the target (a link included) and without following a link there.
bool moveNoReplace(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without the flag: the check and the rename are two steps.
    if (lookAt(to).exists) {
        errno = EEXIST;
        return false;
    }
    return ::rename(a.constData(), b.constData()) == 0;
}

// Collects the regular files below folder (links to files included, linked folders not entered) by their names as
// bytes. A name the program cannot carry unchanged through an entry name (bytes that are not UTF-8, a backslash) is
// reported instead of being dropped in silence.
void collect(const QByteArray &folder, const QString &relative, QStringList &names, QStringList *leftOut)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        if (leftOut && !relative.isEmpty())
            *leftOut << relative + QLatin1Char('/');
        return;
    }
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray raw(d->d_name);
        if (raw == "." || raw == "..")
            continue;
        const QByteArray path = folder + '/' + raw;
        const QString name = QFile::decodeName(raw);
        const QString rel = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        const bool carried = QFile::encodeName(name) == raw;
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (carried)
                collect(path, rel, names, leftOut);
            else if (leftOut)
                *leftOut << rel + QLatin1Char('/');
            continue;
        }
        if (S_ISLNK(st.st_mode) && (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)))
            continue;
        if (!S_ISREG(st.st_mode))
            continue;
        if (carried && isSafeEntryName(relatedFolderName() + QLatin1Char('/') + rel))
            names << rel;
        else if (leftOut)
            *leftOut << rel;
    }
    ::closedir(dir);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Files whose content is compressed already gain nothing from deflate, which would only cost time.
bool worthCompressing(const QString &name)
{
    static const QStringList packed = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("mp3"),  QStringLiteral("m4a"),
        QStringLiteral("aac"),  QStringLiteral("ogg"),  QStringLiteral("flac"), QStringLiteral("mp4"),
        QStringLiteral("m4v"),  QStringLiteral("mkv"),  QStringLiteral("avi"),  QStringLiteral("mov"),
        QStringLiteral("wmv"),  QStringLiteral("webm"), QStringLiteral("zip"),  QStringLiteral("rar"),
        QStringLiteral("7z"),   QStringLiteral("gz"),   QStringLiteral("bz2"),  QStringLiteral("xz"),
        QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("pptx"), QStringLiteral("odt"),
        QStringLiteral("ods"),  QStringLiteral("pdf"),
    };
    return !packed.contains(QFileInfo(name).suffix().toLower());
}

struct HashResult {
    bool ok = false;
    qint64 size = 0;
    QByteArray sha256;
};

HashResult hashFile(const QString &path, FileProgress *progress)
{
    HashResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(BlockBytes, Qt::Uninitialized);
    for (;;) {
        if (progress && progress->cancelled())
            return result;
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            return result;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), n));
        result.size += n;
        if (progress)
            progress->addBytes(n);
    }
    result.sha256 = hash.result();
    result.ok = true;
    return result;
}

struct ZipProgress {
    FileProgress *progress;
    qint64 base;
    qint64 span;
};

void onZipProgress(zip_t *, double fraction, void *state)
{
    auto *p = static_cast<ZipProgress *>(state);
    if (p->progress)
        p->progress->bytesDone = p->base + qint64(double(p->span) * std::clamp(fraction, 0.0, 1.0));
}

int onZipCancel(zip_t *, void *state)
{
    auto *p = static_cast<ZipProgress *>(state);
    return p->progress && p->progress->cancelled() ? 1 : 0;
}

// libzip's reasons in the user's words, with the system's own text where the cause lies there.
QString describe(const zip_error_t *error)
{
    QString what;
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_TMPOPEN:
        what = QStringLiteral("无法建立临时文件");
        break;
    case ZIP_ER_WRITE:
        what = QStringLiteral("写入失败");
        break;
    case ZIP_ER_READ:
        what = QStringLiteral("读取失败");
        break;
    case ZIP_ER_OPEN:
        what = QStringLiteral("无法打开文件");
        break;
    case ZIP_ER_NOENT:
        what = QStringLiteral("文件不存在");
        break;
    case ZIP_ER_RENAME:
        what = QStringLiteral("无法改名");
        break;
    case ZIP_ER_CLOSE:
        what = QStringLiteral("无法关闭文件");
        break;
    case ZIP_ER_NOZIP:
        what = QStringLiteral("这不是一个 zip 文件");
        break;
    case ZIP_ER_INCONS:
        what = QStringLiteral("zip 文件的目录前后不一致");
        break;
    case ZIP_ER_CRC:
        what = QStringLiteral("CRC 校验不符");
        break;
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB:
        what = QStringLiteral("压缩数据已损坏");
        break;
    case ZIP_ER_MEMORY:
        what = QStringLiteral("内存不足");
        break;
    case ZIP_ER_CANCELLED:
        what = QStringLiteral("已取消");
        break;
    case ZIP_ER_EXISTS:
        what = QStringLiteral("其中有两个同名的文件");
        break;
    case ZIP_ER_MULTIDISK:
        what = QStringLiteral("这是分卷的 zip 文件");
        break;
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
        what = QStringLiteral("文件不完整");
        break;
    case ZIP_ER_COMPNOTSUPP:
        what = QStringLiteral("其中用了不支持的压缩方式");
        break;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        what = QStringLiteral("其中有加了密码的文件");
        break;
    case ZIP_ER_REMOVE:
        what = QStringLiteral("无法删除文件");
        break;
    default:
        // The remaining codes are misuses of the library, never the user's doing: named by their number.
        what = QStringLiteral("zip 错误 %1").arg(zip_error_code_zip(error));
        break;
    }
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        what += QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(zip_error_code_system(error))));
    return what;
}

QString zipError(zip_t *archive)
{
    return describe(zip_get_error(archive));
}

QString fileError(zip_file_t *file)
{
    return describe(zip_file_get_error(file));
}

QString openError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = describe(&error);
    zip_error_fini(&error);
    return text;
}

bool sameContent(const QString &path, const ManifestEntry &entry)
{
    const LinkInfo at = lookAt(path);
    const QFileInfo info(path);
    if (!at.regular || info.size() != entry.size)
        return false;
    const HashResult h = hashFile(path, nullptr);
    return h.ok && h.sha256 == entry.sha256;
}

} // namespace

QString manifestName()
{
    return QStringLiteral("缘网簿备份.json");
}

QString relatedFolderName()
{
    return QStringLiteral("相关资料");
}

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    // A backslash is a separator to other unpackers; a NUL would cut the name short on the way to the system.
    if (name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    if (parts.size() == 1)
        return name.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive) && name.size() > 4;
    return parts.first() == relatedFolderName();
}

QByteArray Manifest::toJson() const
{
    QJsonArray files;
    for (const ManifestEntry &e : entries)
        files.append(QJsonObject{{QStringLiteral("name"), e.name},
                                 {QStringLiteral("size"), double(e.size)},
                                 {QStringLiteral("sha256"), QString::fromLatin1(e.sha256.toHex())}});
    const QJsonObject root{
        {QStringLiteral("format"), FormatName},
        {QStringLiteral("formatVersion"), FormatVersion},
        {QStringLiteral("programVersion"), programVersion},
        {QStringLiteral("made"), made.toString(Qt::ISODate)},
        {QStringLiteral("database"), databaseName},
        {QStringLiteral("folder"), databaseFolder},
        {QStringLiteral("records"), recordCount},
        {QStringLiteral("protected"), protectedDatabase},
        {QStringLiteral("files"), files},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Manifest> Manifest::fromJson(const QByteArray &json)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != FormatName ||
        root.value(QStringLiteral("formatVersion")).toInt() != FormatVersion)
        return std::nullopt;
    Manifest m;
    m.programVersion = root.value(QStringLiteral("programVersion")).toString();
    m.made = QDateTime::fromString(root.value(QStringLiteral("made")).toString(), Qt::ISODate);
    // Whole seconds, as the manifest is written.
    if (m.made.isValid())
        m.made = m.made.addMSecs(-m.made.time().msec());
    m.databaseName = root.value(QStringLiteral("database")).toString();
    // A folder that is not an absolute path of reasonable length is no suggestion at all.
    const QString folder = root.value(QStringLiteral("folder")).toString();
    if (folder.startsWith(QLatin1Char('/')) && folder.size() <= 4096 && !folder.contains(QChar(0)))
        m.databaseFolder = folder;
    m.recordCount = root.value(QStringLiteral("records")).toInt();
    m.protectedDatabase = root.value(QStringLiteral("protected")).toBool();
    if (m.databaseName.contains(QLatin1Char('/')) || !isSafeEntryName(m.databaseName))
        return std::nullopt;
    std::set<QString> seen;
    qint64 total = 0;
    for (const QJsonValue v : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = v.toObject();
        ManifestEntry e;
        e.name = o.value(QStringLiteral("name")).toString();
        // A size is a whole number of bytes a double holds exactly; anything else is refused before it is
        // converted or added up.
        const double size = o.value(QStringLiteral("size")).toDouble(-1);
        if (!(size >= 0 && size <= double(MaxEntryBytes)) || std::floor(size) != size)
            return std::nullopt;
        e.size = qint64(size);
        e.sha256 = QByteArray::fromHex(o.value(QStringLiteral("sha256")).toString().toLatin1());
        const bool isDatabase = m.entries.empty();
        if (!isSafeEntryName(e.name) || e.sha256.size() != 32 || !seen.insert(e.name).second ||
            (isDatabase && e.name != m.databaseName) || (!isDatabase && !e.name.contains(QLatin1Char('/'))))
            return std::nullopt;
        total += e.size;
        if (total > MaxEntryBytes)
            return std::nullopt;
        m.entries.push_back(e);
    }
    if (m.entries.empty())
        return std::nullopt;
    return m;
}

QStringList relatedFiles(const QString &relatedFolder, QStringList *leftOut)
{
    QStringList names;
    if (relatedFolder.isEmpty() || !QFileInfo(relatedFolder).isDir())
        return names;
    collect(QFile::encodeName(QDir::cleanPath(relatedFolder)), QString(), names, leftOut);
    names.sort();
    if (leftOut)
        leftOut->sort();
    return names;
}

QStringList removeLeftovers(const QString &folder)
{
    QStringList removed;
    const QByteArray root = QFile::encodeName(QDir::cleanPath(folder));
    DIR *dir = ::opendir(root.constData());
    if (!dir)
        return removed;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QStringList doomed;
    while (const dirent *d = ::readdir(dir)) {
        const QString name = QFile::decodeName(d->d_name);
        const QRegularExpressionMatch ours = workPattern().match(name);
        const bool earlier = !ours.hasMatch() && earlierWorkPattern().match(name).hasMatch();
        if (!ours.hasMatch() && !earlier)
            continue;
        struct stat st = {};
        const QByteArray path = root + '/' + d->d_name;
        if (::lstat(path.constData(), &st) != 0 || st.st_uid != ::geteuid() ||
            !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            continue;
        // A name a folder would carry is only taken for a folder, and the other way round.
        const bool folderName = name.startsWith(RestoreTag) && name.indexOf(QLatin1Char('.'), 1) < 0;
        if (S_ISDIR(st.st_mode) != folderName)
            continue;
        const bool stale = now - qint64(st.st_mtime) > StaleSeconds;
        if (stale || (ours.hasMatch() && processGone(ours.captured(1).toLongLong())))
            doomed << QFile::decodeName(path);
    }
    ::closedir(dir);
    for (const QString &path : doomed) {
        const bool gone = lookAt(path).directory ? QDir(path).removeRecursively() : QFile::remove(path);
        if (gone)
            removed << path;
    }
    return removed;
}

QString makeStagingFolder(const QString &folder, QString *error)
{
    removeLeftovers(folder);
    const QString path = QDir::cleanPath(folder) + QLatin1Char('/') + workName(RestoreTag);
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("无法在文件夹“%1”里建立临时文件夹（%2），请检查这个文件夹能否写入。")
                         .arg(native(folder), QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    return path;
}

bool takeSnapshot(const PersonStore &store, const QString &databasePath, BackupJob &job, QString *error)
{
    const QFileInfo target(job.target);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("无法建立文件夹“%1”。").arg(native(folder));
        return false;
    }
    // What a killed backup left in this folder goes first.
    removeLeftovers(folder);
    const QString base = folder + QLatin1Char('/') + workName(BackupTag);
    job.snapshotPath = base + QStringLiteral(".snapshot");
    job.partPath = base + QStringLiteral(".part");
    job.databaseName = QFileInfo(databasePath).fileName();
    job.manifest.databaseName = job.databaseName;
    job.manifest.databaseFolder = QFileInfo(databasePath).absolutePath();
    job.manifest.recordCount = store.recordCount();
    job.manifest.protectedDatabase = PersonStore::isProtected(databasePath);
    QString why;
    // The copy is private from its first byte: no more readable than the database.
    const bool made = platform::createFileNoWiderThan(job.snapshotPath, databasePath, &why);
    if (!made)
        why = QStringLiteral("cannot write ") + why;
    if (!made || !store.copyFileTo(job.snapshotPath, &why)) {
        if (made)
            QFile::remove(job.snapshotPath);
        job.snapshotPath.clear();
        job.partPath.clear();
        if (error)
            *error = why.startsWith(QLatin1String("cannot write"))
                         ? QStringLiteral("无法在文件夹“%1”里写入备份，请检查这个文件夹能否写入。").arg(native(folder))
                         : QStringLiteral("无法读取正在使用的数据库（%1）。").arg(why);
        return false;
    }
    return true;
}

Outcome write(BackupJob &job, FileProgress *progress)
{
    Outcome outcome;
    const QString part = !job.partPath.isEmpty() ? job.partPath
                                                 : QFileInfo(job.target).absolutePath() + QLatin1Char('/') +
                                                       workName(BackupTag) + QStringLiteral(".part");
    struct Cleanup {
        QString snapshot, part;
        ~Cleanup()
        {
            if (!snapshot.isEmpty())
                QFile::remove(snapshot);
            if (!part.isEmpty())
                QFile::remove(part);
        }
    } cleanup{job.snapshotPath, part};
    auto fail = [&](const QString &why) {
        outcome.error = QStringLiteral("无法写入备份文件“%1”：%2。").arg(native(job.target), why);
        return outcome;
    };
    auto cancelled = [&] {
        outcome.cancelled = true;
        return outcome;
    };

    // The files and their checksums first: the manifest is written with them.
    const QString related = withSlash(job.relatedFolder);
    const QStringList relatives = relatedFiles(job.relatedFolder, &outcome.leftOut);
    struct Source {
        QString path;
        QString name;
    };
    std::vector<Source> sources{{job.snapshotPath, job.databaseName}};
    // A target chosen inside the folder must not pack the backup's own files.
    const QStringList own = {QFileInfo(job.snapshotPath).absoluteFilePath(), QFileInfo(part).absoluteFilePath(),
                             QFileInfo(job.target).absoluteFilePath()};
    for (const QString &relative : relatives)
        if (!own.contains(QFileInfo(related + relative).absoluteFilePath()) &&
            !isWorkFile(QFileInfo(relative).fileName()))
            sources.push_back({related + relative, relatedFolderName() + QLatin1Char('/') + relative});
    qint64 total = 0;
    for (const Source &s : sources)
        total = std::min(MaxEntryBytes, total + std::clamp<qint64>(QFileInfo(s.path).size(), 0, MaxEntryBytes));
    if (progress) {
        progress->bytesTotal = 2 * total;
        progress->fileCount = int(sources.size());
    }
    job.manifest.entries.clear();
    for (const Source &s : sources) {
        const HashResult h = hashFile(s.path, progress);
        if (progress && progress->cancelled())
            return cancelled();
        if (!h.ok)
            return fail(
                QStringLiteral("无法读取“%1”").arg(native(s.path == job.snapshotPath ? job.databaseName : s.path)));
        job.manifest.entries.push_back({s.name, h.size, h.sha256});
        if (progress)
            ++progress->filesDone;
    }
    const qint64 hashed = progress ? progress->bytesDone.load() : 0;

    // libzip writes into a temporary file with the mode of the one it replaces: made here no more readable than
    // the snapshot, the whole archive is.
    QFile::remove(part);
    if (QString why; !platform::createFileNoWiderThan(part, job.snapshotPath, &why))
        return fail(why);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return fail(openError(code));
    const QByteArray manifest = job.manifest.toJson();
    bool added = true;
    for (size_t i = 0; i < sources.size() && added; ++i) {
        zip_source_t *src = zip_source_file(archive, QFile::encodeName(sources[i].path).constData(), 0, -1);
        const zip_int64_t index =
            src ? zip_file_add(archive, sources[i].name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            added = false;
            break;
        }
        const bool compress = i == 0 ? !job.manifest.protectedDatabase : worthCompressing(sources[i].name);
        zip_set_file_compression(archive, zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 compress ? 1 : 0);
    }
    if (added) {
        zip_source_t *src = zip_source_buffer(archive, manifest.constData(), zip_uint64_t(manifest.size()), 0);
        if (!src || zip_file_add(archive, manifestName().toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            if (src)
                zip_source_free(src);
            added = false;
        }
    }
    if (!added) {
        const QString why = zipError(archive);
        zip_discard(archive);
        return fail(why);
    }
    ZipProgress state{progress, hashed, progress ? progress->bytesTotal.load() - hashed : 0};
    zip_register_progress_callback_with_state(archive, 0.01, onZipProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(archive, onZipCancel, nullptr, &state);
    if (zip_close(archive) != 0) {
        const QString why = zipError(archive);
        zip_discard(archive);
        if (progress && progress->cancelled())
            return cancelled();
        return fail(why);
    }
    if (!platform::syncFile(part))
        return fail(QStringLiteral("无法写到磁盘上"));
    if (!platform::replaceFile(part, job.target))
        return fail(QStringLiteral("无法改名为目标文件"));
    cleanup.part.clear();
    outcome.ok = true;
    return outcome;
}

std::optional<Manifest> inspect(const QString &archive, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Manifest> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return fail(QStringLiteral("无法打开备份文件“%1”：%2。").arg(native(archive), openError(code)));
    QByteArray json;
    bool read = false;
    const zip_int64_t index = zip_name_locate(za, manifestName().toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    zip_stat_t st;
    if (index >= 0 && zip_stat_index(za, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size < (1u << 26)) {
        if (zip_file_t *f = zip_fopen_index(za, zip_uint64_t(index), 0)) {
            json.resize(qsizetype(st.size));
            read = zip_fread(f, json.data(), st.size) == zip_int64_t(st.size);
            zip_fclose(f);
        }
    }
    zip_discard(za);
    if (index < 0)
        return fail(QStringLiteral("文件“%1”不是缘网簿的备份。").arg(native(archive)));
    if (!read)
        return fail(QStringLiteral("备份文件“%1”已损坏：无法读出清单。").arg(native(archive)));
    std::optional<Manifest> manifest = Manifest::fromJson(json);
    if (!manifest)
        return fail(QStringLiteral("备份文件“%1”的清单有误，不予恢复。").arg(native(archive)));
    return manifest;
}

Outcome verify(const QString &archive, const Manifest &manifest, const QString &destination, FileProgress *progress)
{
    Outcome outcome;
    auto fail = [&](const QString &why) {
        outcome.error = QStringLiteral("备份文件“%1”已损坏，不予恢复：%2").arg(native(archive), why);
        return outcome;
    };
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return fail(openError(code) + QStringLiteral("。"));
    struct Closer {
        zip_t *za;
        ~Closer() { zip_discard(za); }
    } closer{za};

    // Every entry must be listed, and every listed entry present.
    std::set<QString> listed{manifestName()};
    qint64 total = 0;
    for (const ManifestEntry &e : manifest.entries) {
        listed.insert(e.name);
        total = std::min(MaxEntryBytes, total + std::clamp<qint64>(e.size, 0, MaxEntryBytes));
    }
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(za, zip_uint64_t(i), 0);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (name.endsWith(QLatin1Char('/')))
            continue;
        if (!listed.count(name))
            return fail(QStringLiteral("其中有清单之外的文件“%1”。").arg(name));
    }
    if (progress) {
        progress->bytesTotal = total;
        progress->fileCount = int(manifest.entries.size());
    }
    const QString target = destination.isEmpty() ? QString() : withSlash(destination);
    QByteArray block(BlockBytes, Qt::Uninitialized);
    for (const ManifestEntry &e : manifest.entries) {
        const zip_int64_t index = zip_name_locate(za, e.name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        if (index < 0)
            return fail(QStringLiteral("缺少文件“%1”。").arg(e.name));
        // The size the archive's directory gives must be the manifest's, before anything is inflated.
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size != zip_uint64_t(e.size))
            return fail(QStringLiteral("“%1”的内容与清单不符。").arg(e.name));
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(index), 0);
        if (!f)
            return fail(QStringLiteral("无法读出“%1”（%2）。").arg(e.name, zipError(za)));
        std::unique_ptr<QFile> out;
        if (!target.isEmpty()) {
            const QString path = target + e.name;
            QDir().mkpath(QFileInfo(path).absolutePath());
            // What is unpacked is no more readable than the archive it comes from.
            QString why;
            out = std::make_unique<QFile>(path);
            if (!platform::createFileNoWiderThan(path, archive, &why) || !out->open(QIODevice::WriteOnly)) {
                zip_fclose(f);
                outcome.error =
                    QStringLiteral("无法写入文件“%1”：%2").arg(native(path), why.isEmpty() ? out->errorString() : why);
                return outcome;
            }
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 size = 0;
        bool readOk = true;
        bool writeOk = true;
        for (;;) {
            if (progress && progress->cancelled()) {
                zip_fclose(f);
                outcome.cancelled = true;
                return outcome;
            }
            // Never more than one byte beyond what the manifest lists: an entry that yields more is refused as soon
            // as that shows, however much it would inflate to.
            const qint64 left = e.size - size;
            const qint64 want = left >= block.size() ? block.size() : std::max<qint64>(left + 1, 1);
            const zip_int64_t n = zip_fread(f, block.data(), zip_uint64_t(want));
            if (n < 0) {
                readOk = false;
                break;
            }
            if (n == 0)
                break;
            if (n > e.size - size) {
                size += n;
                break;
            }
            hash.addData(QByteArrayView(block.constData(), n));
            size += n;
            if (out && out->write(block.constData(), n) != n)
                writeOk = false;
            if (progress)
                progress->addBytes(n);
        }
        const QString why = readOk ? QString() : fileError(f);
        zip_fclose(f);
        if (!readOk)
            return fail(QStringLiteral("无法读出“%1”（%2）。").arg(e.name, why));
        if (size != e.size || hash.result() != e.sha256)
            return fail(QStringLiteral("“%1”的内容与清单不符。").arg(e.name));
        if (out && (!writeOk || !out->flush())) {
            outcome.error = QStringLiteral("无法写入文件“%1”：%2").arg(native(out->fileName()), out->errorString());
            return outcome;
        }
        if (progress)
            ++progress->filesDone;
    }
    outcome.ok = true;
    return outcome;
}

QStringList conflicts(const Manifest &manifest, const QString &folder, const QString &databaseName)
{
    QStringList found;
    const QString base = withSlash(folder);
    for (size_t i = 0; i < manifest.entries.size(); ++i) {
        const ManifestEntry &e = manifest.entries[i];
        const QString path = base + (i == 0 ? databaseName : e.name);
        if (!lookAt(path).exists)
            continue;
        // A link, even to the same content, is in the way: nothing is ever written through one.
        if (i == 0 || !sameContent(path, e))
            found << path;
    }
    return found;
}

bool placeUnpacked(const Manifest &manifest, const QString &staging, const QString &folder, const QString &databaseName,
                   const QDateTime &when, QString *error)
{
    const QString from = withSlash(staging);
    const QString to = withSlash(folder);
    struct Cleanup {
        QString staging;
        ~Cleanup() { QDir(staging).removeRecursively(); }
    } cleanup{staging};
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    auto targetOf = [&](const ManifestEntry &e) {
        return to + (&e == &manifest.entries.front() ? databaseName : e.name);
    };

    // The folders on the way must be folders or missing: a link there would lead the files elsewhere. Checked for
    // every entry before anything moves.
    for (const ManifestEntry &e : manifest.entries) {
        const QStringList parts = e.name.split(QLatin1Char('/'));
        for (qsizetype k = 1; k < parts.size(); ++k) {
            const QString path = to + parts.mid(0, k).join(QLatin1Char('/'));
            const LinkInfo at = lookAt(path);
            if (at.exists && !at.directory)
                return fail(at.link ? QStringLiteral("“%1”是一个链接，恢复不经过链接写入文件。请先把它移走，再恢复。"
                                                     "文件夹里没有改动任何文件。")
                                          .arg(native(path))
                                    : QStringLiteral("“%1”是一个文件，而恢复需要在那里建立文件夹。请先把它移走，"
                                                     "再恢复。文件夹里没有改动任何文件。")
                                          .arg(native(path)));
        }
    }

    // Every step is a rename (or a new folder) taken back in reverse order when a later one fails.
    struct Move {
        QString from, to;
    };
    std::vector<Move> moves;
    QStringList madeFolders;
    const QStringList replaced = conflicts(manifest, folder, databaseName);
    // Replaced files are kept under the backup folder, in a folder named after the moment, at the same relative
    // places; a kept database beside the restored one would be opened by mistake.
    const QString asideRoot = replaced.isEmpty() ? QString() : asideFolder(folder, when);
    QString failure;
    auto makeFolders = [&](const QString &base, const QStringList &parts) {
        for (qsizetype k = 1; k <= parts.size() && failure.isEmpty(); ++k) {
            const QString path = base + parts.mid(0, k).join(QLatin1Char('/'));
            const LinkInfo at = lookAt(path);
            if (at.directory && !at.link)
                continue;
            if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
                failure = QStringLiteral("无法建立文件夹“%1”（%2）。")
                              .arg(native(path), QString::fromLocal8Bit(std::strerror(errno)));
            else
                madeFolders << path;
        }
    };
    for (const ManifestEntry &e : manifest.entries) {
        const QString target = targetOf(e);
        if (lookAt(target).exists) {
            if (!replaced.contains(target))
                continue; // the same content is there already
            const QString relative = target.mid(to.size());
            QStringList parts = (asideRoot.mid(to.size()) + relative).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            parts.removeLast();
            makeFolders(to, parts);
            if (!failure.isEmpty())
                break;
            const QString aside = asideRoot + relative;
            if (!moveNoReplace(target, aside)) {
                failure = QStringLiteral("无法把原有的文件“%1”改名保留（%2）。")
                              .arg(native(target), QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
            moves.push_back({target, aside});
        }
        const QStringList parts = e.name.split(QLatin1Char('/'));
        for (qsizetype k = 1; k < parts.size() && failure.isEmpty(); ++k) {
            const QString path = to + parts.mid(0, k).join(QLatin1Char('/'));
            if (lookAt(path).directory)
                continue;
            if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
                failure = QStringLiteral("无法建立文件夹“%1”（%2）。")
                              .arg(native(path), QString::fromLocal8Bit(std::strerror(errno)));
            else
                madeFolders << path;
        }
        if (!failure.isEmpty())
            break;
        if (!moveNoReplace(from + e.name, target)) {
            failure = QStringLiteral("无法把文件放到“%1”（%2）。")
                          .arg(native(target), QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        moves.push_back({from + e.name, target});
    }
    if (failure.isEmpty())
        return true;

    // Back to the folder as it was.
    QStringList stuck;
    for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
        if (moveNoReplace(m->to, m->from))
            continue;
        stuck << (m->from.startsWith(from)
                      ? QStringLiteral("恢复出的文件“%1”留在了那里").arg(native(m->to))
                      : QStringLiteral("原有的文件“%1”现在名为“%2”").arg(native(m->from), native(m->to)));
    }
    for (auto f = madeFolders.crbegin(); f != madeFolders.crend(); ++f)
        ::rmdir(QFile::encodeName(*f).constData());
    if (stuck.isEmpty())
        return fail(failure + QStringLiteral("文件夹已恢复原样，没有改动任何文件。"));
    return fail(failure + QStringLiteral("文件夹没能完全恢复原样：%1。").arg(stuck.join(QStringLiteral("；"))));
}

} // namespace yw::backup
