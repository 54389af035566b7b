#include "support/TempRunFolder.h"

#include <QDir>

namespace yw::test
{

namespace
{

QString templateIn(const QString &base)
{
    const QString folder = base.isEmpty() ? QDir::tempPath() : base;
    return QDir(folder).filePath(QStringLiteral("yw-run-XXXXXX"));
}

} // namespace

TempRunFolder::TempRunFolder(const QString &baseFolder) : m_dir(templateIn(baseFolder)) {}

QString TempRunFolder::path() const
{
    return m_dir.path();
}

QString TempRunFolder::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

QString TempRunFolder::settingsFolder() const
{
    return path() + QStringLiteral("/缘网簿设置/");
}

} // namespace yw::test
