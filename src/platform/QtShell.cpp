#include "platform/QtShell.h"

#include "platform/DesktopPrograms.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>

namespace yw
{

OpenOutcome QtShell::openWithDefaultProgram(const QString &filePath)
{
    return desktopprograms::openWithDefault(filePath);
}

QList<ProgramChoice> QtShell::programsFor(const QString &filePath) const
{
    return desktopprograms::programsFor(filePath);
}

bool QtShell::openWith(const QString &programId, const QString &filePath)
{
    return desktopprograms::openWith(programId, filePath);
}

bool QtShell::runProgram(const QString &programPath, const QString &filePath)
{
    return QProcess::startDetached(programPath, {filePath});
}

QString QtShell::documentsFolder() const
{
    return userFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
}

QString QtShell::userFolder(const QString &documentsFolder, const QString &homeFolder)
{
    // Qt names the XDG documents folder even where it was never made.
    if (!documentsFolder.isEmpty() && QFileInfo(documentsFolder).isDir())
        return QDir::cleanPath(documentsFolder);
    return QDir::cleanPath(homeFolder);
}

QString QtShell::programsFolder() const
{
    const QString programFiles = qEnvironmentVariable("ProgramFiles");
    if (!programFiles.isEmpty())
        return QDir::fromNativeSeparators(programFiles);
    return QStringLiteral("/usr/bin");
}

bool QtShell::hasSystemTray() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QSize QtShell::screenSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

} // namespace yw
