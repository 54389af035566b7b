// Backup archives as a restore meets them: the manifest on its own, an archive as it is, or an archive the target
// packs from text parts. The first byte picks the form:
//   0: the rest is the manifest's JSON;
//   1: the rest is the archive's bytes;
//   2: the rest is "====<entry name>" lines, each followed by the entry's content; when the second byte is odd, the
//      sizes and checksums of the manifest part are set to those of the parts, so that the unpacking goes deep.
// Besides not crashing: whatever is accepted has only safe, distinct names and sizes within the limits; a manifest
// written and read again is the one read; no entry is read beyond what the manifest lists; an unpacked archive puts
// exactly its entries, with their sizes, inside the destination and nothing anywhere else.

#include "FuzzInput.h"

#include "backup/BackupArchive.h"
#include "files/FileProgress.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zip.h>

#include <set>
#include <vector>

using namespace yw;

namespace
{

void checkAccepted(const backup::Manifest &m)
{
    FUZZ_CHECK(!m.entries.empty());
    FUZZ_CHECK(m.entries.front().name == m.databaseName);
    FUZZ_CHECK(!m.databaseName.contains(QLatin1Char('/')));
    std::set<QString> names;
    qint64 total = 0;
    for (const backup::ManifestEntry &e : m.entries) {
        FUZZ_CHECK(backup::isSafeEntryName(e.name));
        FUZZ_CHECK(!e.name.contains(QLatin1Char('\\')));
        FUZZ_CHECK(!e.name.split(QLatin1Char('/')).contains(QStringLiteral("..")));
        FUZZ_CHECK(names.insert(e.name).second);
        FUZZ_CHECK(e.size >= 0 && e.size <= backup::MaxEntryBytes);
        FUZZ_CHECK(e.sha256.size() == 32);
        total += e.size;
        FUZZ_CHECK(total <= backup::MaxEntryBytes);
        if (&e != &m.entries.front())
            FUZZ_CHECK(e.name.startsWith(backup::relatedFolderName() + QLatin1Char('/')));
    }
}

bool same(const backup::Manifest &a, const backup::Manifest &b)
{
    if (a.programVersion != b.programVersion || a.made != b.made || a.databaseName != b.databaseName ||
        a.databaseFolder != b.databaseFolder || a.recordCount != b.recordCount ||
        a.protectedDatabase != b.protectedDatabase || a.entries.size() != b.entries.size())
        return false;
    for (size_t i = 0; i < a.entries.size(); ++i)
        if (a.entries[i].name != b.entries[i].name || a.entries[i].size != b.entries[i].size ||
            a.entries[i].sha256 != b.entries[i].sha256)
            return false;
    return true;
}

void checkManifestText(const QByteArray &json)
{
    const std::optional<backup::Manifest> m = backup::Manifest::fromJson(json);
    if (!m)
        return;
    checkAccepted(*m);
    const std::optional<backup::Manifest> again = backup::Manifest::fromJson(m->toJson());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(same(*m, *again));
}

struct Part {
    QByteArray name;
    QByteArray content;
};

std::vector<Part> splitParts(const QByteArray &text)
{
    std::vector<Part> parts;
    const QByteArray mark("====");
    qsizetype at = text.indexOf(mark);
    while (at >= 0 && parts.size() < 64) {
        const qsizetype lineEnd = text.indexOf('\n', at);
        const qsizetype next = text.indexOf(mark, lineEnd < 0 ? text.size() : lineEnd);
        Part p;
        p.name = text.mid(at + mark.size(), (lineEnd < 0 ? text.size() : lineEnd) - at - mark.size());
        if (lineEnd >= 0)
            p.content = text.mid(lineEnd + 1, (next < 0 ? text.size() : next) - lineEnd - 1);
        parts.push_back(p);
        at = next;
    }
    return parts;
}

// The manifest part with the listed sizes and checksums of the parts that are there.
QByteArray matchManifest(const QByteArray &json, const std::vector<Part> &parts)
{
    QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return json;
    QJsonObject root = doc.object();
    QJsonArray files = root.value(QStringLiteral("files")).toArray();
    for (qsizetype i = 0; i < files.size(); ++i) {
        QJsonObject o = files.at(i).toObject();
        const QByteArray name = o.value(QStringLiteral("name")).toString().toUtf8();
        for (const Part &p : parts)
            if (p.name == name) {
                o.insert(QStringLiteral("size"), double(p.content.size()));
                o.insert(QStringLiteral("sha256"),
                         QString::fromLatin1(QCryptographicHash::hash(p.content, QCryptographicHash::Sha256).toHex()));
            }
        files.replace(i, o);
    }
    root.insert(QStringLiteral("files"), files);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QString packParts(std::vector<Part> &parts, bool matchSizes)
{
    const QByteArray manifestName = backup::manifestName().toUtf8();
    if (matchSizes)
        for (Part &p : parts)
            if (p.name == manifestName)
                p.content = matchManifest(p.content, parts);
    const QString path = fuzz::scratchFolder() + QStringLiteral("/packed.zip");
    QFile::remove(path);
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        std::abort(); // the machine, not the program under test
    for (const Part &p : parts) {
        zip_source_t *src = zip_source_buffer(za, p.content.constData(), zip_uint64_t(p.content.size()), 0);
        // A name given twice is the archive's own business: libzip refuses it, and the part is left out.
        if (src && zip_file_add(za, p.name.constData(), src, ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(src);
    }
    if (zip_close(za) != 0)
        zip_discard(za);
    return path;
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

void checkArchive(const QString &path, bool unpack)
{
    QString error;
    const std::optional<backup::Manifest> m = backup::inspect(path, &error);
    if (!m) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    checkAccepted(*m);
    qint64 listed = 0;
    for (const backup::ManifestEntry &e : m->entries)
        listed += e.size;

    const QString scratch = fuzz::scratchFolder();
    const QString destination = scratch + QStringLiteral("/unpacked");
    QDir(destination).removeRecursively();
    const QStringList outsideBefore = filesBelow(scratch);
    FileProgress progress;
    const backup::Outcome outcome = backup::verify(path, *m, unpack ? destination : QString(), &progress);
    FUZZ_CHECK(progress.bytesDone.load() <= listed);
    FUZZ_CHECK(outcome.ok || !outcome.error.isEmpty());
    if (unpack) {
        // Nothing lands outside the destination, whatever the archive holds.
        QStringList outsideAfter;
        for (const QString &f : filesBelow(scratch))
            if (!f.startsWith(QStringLiteral("unpacked/")))
                outsideAfter << f;
        FUZZ_CHECK(outsideAfter == outsideBefore);
        if (outcome.ok) {
            QStringList expected;
            for (const backup::ManifestEntry &e : m->entries) {
                expected << e.name;
                FUZZ_CHECK(QFileInfo(destination + QLatin1Char('/') + e.name).size() == e.size);
            }
            expected.sort();
            FUZZ_CHECK(filesBelow(destination) == expected);
        }
        QDir(destination).removeRecursively();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const int form = in.byte() % 3;
    if (form == 0) {
        checkManifestText(in.rest());
    } else if (form == 1) {
        checkArchive(fuzz::writeScratch(QStringLiteral("given.zip"), in.rest()), false);
    } else {
        const uint8_t flags = in.byte();
        std::vector<Part> parts = splitParts(in.rest());
        for (const Part &p : parts)
            if (p.name == backup::manifestName().toUtf8())
                checkManifestText(p.content);
        checkArchive(packParts(parts, flags & 1), flags & 2);
    }
    return 0;
}
