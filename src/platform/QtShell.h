#pragma once

#include "platform/Shell.h"

namespace yw
{

// The real desktop: GIO's registry of programs by file type (the XDG MIME and desktop-entry rules) for opening
// files, QProcess for a program the user picked.
class QtShell : public Shell
{
public:
    OpenOutcome openWithDefaultProgram(const QString &filePath) override;
    QList<ProgramChoice> programsFor(const QString &filePath) const override;
    bool openWith(const QString &programId, const QString &filePath) override;
    bool runProgram(const QString &programPath, const QString &filePath) override;
    QString documentsFolder() const override;
    QString programsFolder() const override;
    bool hasSystemTray() const override;
    QSize screenSize() const override;

    // The documents folder when it is a folder, else home.
    static QString userFolder(const QString &documentsFolder, const QString &homeFolder);
};

} // namespace yw
