#pragma once

#include <QString>
#include <QTemporaryDir>

namespace yw::test
{

// A fresh folder standing in for the program's folder, removed with the object. It is made under the given base
// folder (the system's temporary folder by default).
class TempRunFolder
{
public:
    explicit TempRunFolder(const QString &baseFolder = {});
    bool isValid() const { return m_dir.isValid(); }
    // Without a trailing "/", as the program's folder is given.
    QString path() const;
    QString filePath(const QString &name) const;
    QString settingsFolder() const; // path() + "/缘网簿设置/"

private:
    QTemporaryDir m_dir;
};

} // namespace yw::test
