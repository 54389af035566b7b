#include "files/CopyRule.h"

#include "common/ListSeparators.h"
#include "common/TextRules.h"
#include "files/FileProgress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace yw
{

namespace
{

constexpr qint64 ChunkBytes = 1 << 20;

// Reads the file in chunks, handing each to the sink; counts the bytes when asked and stops when cancelled.
template <typename Sink> bool readChunks(const QString &path, FileProgress *progress, bool count, Sink sink)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray chunk;
    while (!file.atEnd()) {
        if (progress && progress->cancelled())
            return false;
        chunk = file.read(ChunkBytes);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        if (!sink(chunk))
            return false;
        if (progress && count)
            progress->addBytes(chunk.size());
    }
    return file.error() == QFileDevice::NoError;
}

std::optional<QByteArray> hashFile(const QString &path, FileProgress *progress, bool count)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!readChunks(path, progress, count, [&](const QByteArray &chunk) {
            hash.addData(chunk);
            return true;
        }))
        return std::nullopt;
    return hash.result();
}

bool writeCopy(const QString &source, const QString &target, FileProgress *progress)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const bool read =
        readChunks(source, progress, true, [&](const QByteArray &chunk) { return out.write(chunk) == chunk.size(); });
    // Without commit the temporary file goes and target stays as it was.
    return read && out.commit();
}

} // namespace

QString CopyRule::Name::numbered(int i) const
{
    QString name = base;
    if (i > 0)
        name += QStringLiteral("(%1)").arg(i);
    if (hasExtension)
        name += QLatin1Char('.') + extension;
    return name;
}

QString CopyRule::lastBytes(const QString &text, int maxBytes)
{
    int length = 0;
    qsizetype start = text.size();
    while (start > 0) {
        // One character: a surrogate pair counts as one.
        qsizetype from = start - 1;
        if (from > 0 && text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate())
            --from;
        const int width = text::gbByteLength(text.mid(from, start - from));
        if (length + width > maxBytes)
            break;
        length += width;
        start = from;
    }
    return text.mid(start);
}

CopyRule::Name CopyRule::nameFor(const QString &originalName)
{
    QString fileName = originalName;
    for (QChar &c : fileName) {
        if (listsep::isSeparator(c))
            c = QLatin1Char('_');
    }
    Name name;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        name.base = fileName.left(dot);
        name.extension = fileName.mid(dot + 1);
        name.hasExtension = true;
    } else {
        name.base = fileName;
    }
    name.base = lastBytes(name.base, NameBytes);
    return name;
}

std::optional<QByteArray> CopyRule::md5(const QString &path, FileProgress *progress)
{
    return hashFile(path, progress, false);
}

bool CopyRule::copyFile(const QString &source, const QString &target, FileProgress *progress)
{
    return writeCopy(source, target, progress);
}

CopyRule::Outcome CopyRule::copyInto(const QString &folder, const QString &source, FileProgress *progress)
{
    const QFileInfo sourceInfo(source);
    const qint64 size = sourceInfo.size();
    const qint64 countedBefore = progress ? progress->bytesDone.load() : 0;
    // Whatever happens, this file's share of the progress is done afterwards.
    auto finish = [&](Outcome outcome) {
        if (progress) {
            const qint64 counted = progress->bytesDone.load() - countedBefore;
            if (counted < 2 * size)
                progress->addBytes(2 * size - counted);
        }
        if (outcome.status == Status::Failed && progress && progress->cancelled())
            outcome.status = Status::Cancelled;
        return outcome;
    };

    if (!sourceInfo.isFile())
        return finish({Status::Failed, {}});
    const std::optional<QByteArray> digest = hashFile(source, progress, true);
    if (!digest)
        return finish({Status::Failed, {}});
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return finish({Status::Failed, {}});

    const Name name = nameFor(sourceInfo.fileName());
    for (int i = 0;; ++i) {
        if (progress && progress->cancelled())
            return finish({Status::Cancelled, {}});
        const QString candidate = folder + name.numbered(i);
        const QFileInfo existing(candidate);
        if (!existing.exists() && !existing.isSymLink()) {
            if (!writeCopy(source, candidate, progress))
                return finish({Status::Failed, {}});
            return finish({Status::Copied, candidate});
        }
        // Content of another size cannot be the same; only a file of the same size is read.
        if (existing.isFile() && existing.size() == size && hashFile(candidate, progress, false) == digest)
            return finish({Status::Reused, candidate});
    }
}

} // namespace yw
