#include "files/FileRefs.h"

namespace yw::fileref
{

QString storedForm(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return path;
    const qsizetype at = path.indexOf(folder, 0, Qt::CaseInsensitive);
    if (at < 0)
        return path;
    QString stored = path;
    stored.replace(at, folder.size(), FolderMark);
    return stored;
}

QString resolve(const QString &stored, const QString &folder)
{
    const qsizetype at = stored.indexOf(FolderMark);
    if (at < 0)
        return stored;
    QString path = stored;
    path.replace(at, 1, folder);
    return path;
}

QString encodeList(const QStringList &paths, const QString &folder)
{
    QString memo;
    for (const QString &path : paths) {
        memo += storedForm(path, folder);
        memo += EndMark;
    }
    return memo;
}

QStringList decodeList(const QString &memo, const QString &folder)
{
    QStringList paths;
    for (const QString &piece : memo.split(EndMark, Qt::SkipEmptyParts))
        paths << resolve(piece, folder);
    return paths;
}

} // namespace yw::fileref
