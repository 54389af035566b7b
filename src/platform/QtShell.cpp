#include "platform/QtShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QUrl>

namespace yw
{

bool QtShell::openWithDefaultProgram(const QString &filePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

bool QtShell::runProgram(const QString &programPath, const QString &filePath)
{
    return QProcess::startDetached(programPath, {filePath});
}

QString QtShell::desktopFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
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
