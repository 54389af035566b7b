#include "app/HelpFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace yw
{

namespace
{

QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

QString HelpFile::fileName()
{
    return QStringLiteral("我的缘网簿使用帮助.html");
}

QByteArray HelpFile::builtInCopy()
{
    QFile resource(QStringLiteral(":/help/help.html"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

QString HelpFile::expectedDigest()
{
    return digestOf(builtInCopy());
}

QString HelpFile::ensureWritten(const QString &folder)
{
    QString path = QDir(folder).filePath(fileName());
    const QByteArray copy = builtInCopy();
    if (copy.isEmpty())
        return {};
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && digestOf(existing.readAll()) == digestOf(copy))
        return path;
    existing.close();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(copy) != copy.size() || !out.commit())
        return {};
    return path;
}

} // namespace yw
