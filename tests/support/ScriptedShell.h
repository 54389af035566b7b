#pragma once

#include "platform/Shell.h"

#include <QStringList>

namespace yw::test
{

// A desktop that records what the program asks it to open or run and starts nothing.
class ScriptedShell : public Shell
{
public:
    QStringList openedFiles;
    QList<QPair<QString, QString>> runPrograms;
    bool tray = true;
    QSize screen = QSize(1920, 1080);
    QString desktop = QStringLiteral("/tmp");
    bool openSucceeds = true;

    bool openWithDefaultProgram(const QString &filePath) override
    {
        openedFiles << filePath;
        return openSucceeds;
    }
    bool runProgram(const QString &programPath, const QString &filePath) override
    {
        runPrograms.append({programPath, filePath});
        return true;
    }
    QString desktopFolder() const override { return desktop; }
    QString programsFolder() const override { return QStringLiteral("/usr/bin"); }
    bool hasSystemTray() const override { return tray; }
    QSize screenSize() const override { return screen; }
};

} // namespace yw::test
