#include "backup/BackupArchive.h"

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

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace yw::backup
{

namespace
{

const QString FormatName = QStringLiteral("yuanwangbu-backup");
constexpr int FormatVersion = 1;
constexpr qint64 BlockBytes = 1 << 20;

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
    default:
        what = QString::fromLocal8Bit(zip_error_strerror(const_cast<zip_error_t *>(error)));
        return what;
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
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != entry.size)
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
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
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
    m.databaseName = root.value(QStringLiteral("database")).toString();
    m.recordCount = root.value(QStringLiteral("records")).toInt();
    m.protectedDatabase = root.value(QStringLiteral("protected")).toBool();
    if (m.databaseName.contains(QLatin1Char('/')) || !isSafeEntryName(m.databaseName))
        return std::nullopt;
    std::set<QString> seen;
    for (const QJsonValue v : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = v.toObject();
        ManifestEntry e;
        e.name = o.value(QStringLiteral("name")).toString();
        e.size = qint64(o.value(QStringLiteral("size")).toDouble(-1));
        e.sha256 = QByteArray::fromHex(o.value(QStringLiteral("sha256")).toString().toLatin1());
        const bool isDatabase = m.entries.empty();
        if (!isSafeEntryName(e.name) || e.size < 0 || e.sha256.size() != 32 || !seen.insert(e.name).second ||
            (isDatabase && e.name != m.databaseName) || (!isDatabase && !e.name.contains(QLatin1Char('/'))))
            return std::nullopt;
        m.entries.push_back(e);
    }
    if (m.entries.empty())
        return std::nullopt;
    return m;
}

QStringList relatedFiles(const QString &relatedFolder)
{
    QStringList names;
    if (relatedFolder.isEmpty() || !QFileInfo(relatedFolder).isDir())
        return names;
    const QDir root(relatedFolder);
    QDirIterator it(relatedFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (isSafeEntryName(relatedFolderName() + QLatin1Char('/') + relative))
            names << relative;
    }
    names.sort();
    return names;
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
    job.snapshotPath = folder + QStringLiteral("/.%1.%2.snapshot")
                                    .arg(target.fileName())
                                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    job.databaseName = QFileInfo(databasePath).fileName();
    job.manifest.databaseName = job.databaseName;
    job.manifest.recordCount = store.recordCount();
    job.manifest.protectedDatabase = PersonStore::isProtected(databasePath);
    QString why;
    if (!store.copyFileTo(job.snapshotPath, &why)) {
        job.snapshotPath.clear();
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
    const QString part = job.target + QStringLiteral(".part");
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
    const QStringList relatives = relatedFiles(job.relatedFolder);
    struct Source {
        QString path;
        QString name;
    };
    std::vector<Source> sources{{job.snapshotPath, job.databaseName}};
    // A target chosen inside the folder must not pack the backup's own files.
    const QStringList own = {QFileInfo(job.snapshotPath).absoluteFilePath(), QFileInfo(part).absoluteFilePath(),
                             QFileInfo(job.target).absoluteFilePath()};
    for (const QString &relative : relatives)
        if (!own.contains(QFileInfo(related + relative).absoluteFilePath()))
            sources.push_back({related + relative, relatedFolderName() + QLatin1Char('/') + relative});
    qint64 total = 0;
    for (const Source &s : sources)
        total += QFileInfo(s.path).size();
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

    QFile::remove(part);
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
        total += e.size;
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
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(index), 0);
        if (!f)
            return fail(QStringLiteral("无法读出“%1”（%2）。").arg(e.name, zipError(za)));
        std::unique_ptr<QFile> out;
        if (!target.isEmpty()) {
            const QString path = target + e.name;
            QDir().mkpath(QFileInfo(path).absolutePath());
            out = std::make_unique<QFile>(path);
            if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                zip_fclose(f);
                outcome.error = QStringLiteral("无法写入文件“%1”：%2").arg(native(path), out->errorString());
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
            const zip_int64_t n = zip_fread(f, block.data(), zip_uint64_t(block.size()));
            if (n < 0) {
                readOk = false;
                break;
            }
            if (n == 0)
                break;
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
        if (!QFileInfo::exists(path))
            continue;
        if (i == 0 || !sameContent(path, e))
            found << path;
    }
    return found;
}

QString asideName(const QString &path, const QDateTime &when)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const QString mark = QStringLiteral(" (恢复前 %1)").arg(when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
    QString candidate = info.absolutePath() + QLatin1Char('/') + stem + mark + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = info.absolutePath() + QLatin1Char('/') + stem + mark + QStringLiteral(" %1").arg(n) + suffix;
    return candidate;
}

bool placeUnpacked(const Manifest &manifest, const QString &staging, const QString &folder, const QString &databaseName,
                   const QDateTime &when, QString *error)
{
    const QString from = withSlash(staging);
    const QString to = withSlash(folder);
    const QStringList replaced = conflicts(manifest, folder, databaseName);
    bool ok = true;
    for (const ManifestEntry &e : manifest.entries) {
        const QString target = to + (&e == &manifest.entries.front() ? databaseName : e.name);
        if (QFileInfo::exists(target)) {
            if (!replaced.contains(target))
                continue; // the same content is there already
            const QString aside = asideName(target, when);
            if (!QFile::rename(target, aside)) {
                if (error)
                    *error = QStringLiteral("无法把原有的文件“%1”改名保留。").arg(native(target));
                ok = false;
                break;
            }
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::rename(from + e.name, target)) {
            if (error)
                *error = QStringLiteral("无法把文件放到“%1”。").arg(native(target));
            ok = false;
            break;
        }
    }
    QDir(staging).removeRecursively();
    return ok;
}

} // namespace yw::backup
