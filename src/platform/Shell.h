#pragma once

#include <QSize>
#include <QString>

namespace yw
{

// The desktop around the program: opening files with their default programs, starting programs, and the few facts
// about the desktop the program asks for.
class Shell
{
public:
    virtual ~Shell() = default;

    // Opens the file with the program the desktop associates with it; false when nothing could be started.
    virtual bool openWithDefaultProgram(const QString &filePath) = 0;
    // Starts the program with the file as its only argument, without a shell in between.
    virtual bool runProgram(const QString &programPath, const QString &filePath) = 0;
    virtual QString desktopFolder() const = 0;
    // The folder to start in when the user chooses a program: "ProgramFiles" where set, else the system's
    // program folder.
    virtual QString programsFolder() const = 0;
    // Whether the desktop shows tray icons; without one, hiding to the tray minimises the window instead.
    virtual bool hasSystemTray() const = 0;
    // Size of the screen that shows the main window, in pixels.
    virtual QSize screenSize() const = 0;
};

} // namespace yw
