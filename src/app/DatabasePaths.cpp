#include "app/DatabasePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace yw::DatabasePaths
{

QString fileFilter()
{
    return QStringLiteral("数据库文件（*.edb ） (*.edb)");
}

QString relatedFilesName()
{
    return QStringLiteral("相关资料");
}

QString forNewDatabase(const QString &chosen)
{
    const QString path = QDir::fromNativeSeparators(chosen);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    QString result = path.left(slash + 1) + path.mid(slash + 1).toLower();
    if (!result.endsWith(QStringLiteral(".edb")))
        result += QStringLiteral(".edb");
    return result;
}

QString folderOf(const QString &filePath)
{
    const QString path = QDir::fromNativeSeparators(filePath);
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString relatedFilesFolder(const QString &databaseFolder)
{
    QString folder = databaseFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + relatedFilesName() + QLatin1Char('/');
}

QString initialDialogFolder(const QString &remembered, const QString &runFolder)
{
    QString fallback = runFolder + QLatin1Char('/');
    if (remembered.isEmpty())
        return fallback;
    QString folder = remembered;
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QFileInfo info(folder);
    if (!info.isDir())
        return fallback;
    const QStorageInfo volume(folder);
    const bool isVolumeRoot =
        volume.isValid() && QFileInfo(volume.rootPath()).canonicalFilePath() == info.canonicalFilePath();
    constexpr qint64 megabyte = 1048576;
    if (isVolumeRoot && volume.bytesTotal() / megabyte <= 50)
        return fallback;
    return remembered;
}

} // namespace yw::DatabasePaths
