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
    QList<QPair<QString, QString>> openedWith; // program id, file
    bool tray = true;
    QSize screen = QSize(1920, 1080);
    QString documents = QStringLiteral("/tmp");
    OpenOutcome openOutcome = OpenOutcome::Opened;
    QList<ProgramChoice> programs; // registered for every type
    bool openWithSucceeds = true;

    OpenOutcome openWithDefaultProgram(const QString &filePath) override
    {
        openedFiles << filePath;
        return openOutcome;
    }
    QList<ProgramChoice> programsFor(const QString &) const override { return programs; }
    bool openWith(const QString &programId, const QString &filePath) override
    {
        openedWith.append({programId, filePath});
        return openWithSucceeds;
    }
    bool runProgram(const QString &programPath, const QString &filePath) override
    {
        runPrograms.append({programPath, filePath});
        return true;
    }
    QString documentsFolder() const override { return documents; }
    QString programsFolder() const override { return QStringLiteral("/usr/bin"); }
    bool hasSystemTray() const override { return tray; }
    QSize screenSize() const override { return screen; }
};

} // namespace yw::test
