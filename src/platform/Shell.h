#pragma once

#include <QList>
#include <QSize>
#include <QString>

namespace yw
{

// What became of a request to open a file with the desktop's program for its type.
enum class OpenOutcome {
    Opened,
    NoProgram, // no program is registered for the file's type
    Failed,    // a program is registered but could not be started
};

// A program the desktop has registered for a type of file.
struct ProgramChoice {
    QString id;       // the desktop's name for it (the desktop entry's id)
    QString name;     // the name to show
    QString iconName; // a theme icon name or an icon file's path; may be empty
};

// The desktop around the program: opening files with their default programs, starting programs, and the few facts
// about the desktop the program asks for. Programs are always started with the file as one argument, never
// through a shell.
class Shell
{
public:
    virtual ~Shell() = default;

    // Opens the file with the program the desktop associates with its type.
    virtual OpenOutcome openWithDefaultProgram(const QString &filePath) = 0;
    // The programs registered for the file's type, the desktop's default first.
    virtual QList<ProgramChoice> programsFor(const QString &filePath) const = 0;
    // Opens the file with one of the programs programsFor listed; false when it could not be started.
    virtual bool openWith(const QString &programId, const QString &filePath) = 0;
    // Starts the program with the file as its only argument.
    virtual bool runProgram(const QString &programPath, const QString &filePath) = 0;
    // The user's own folder, where file dialogs start before a folder was used: the documents folder when it
    // exists, else home.
    virtual QString documentsFolder() const = 0;
    // The folder to start in when the user chooses a program: "ProgramFiles" where set, else the system's
    // program folder.
    virtual QString programsFolder() const = 0;
    // Whether the desktop shows tray icons; without one, hiding to the tray minimises the window instead.
    virtual bool hasSystemTray() const = 0;
    // Size of the screen that shows the main window, in pixels.
    virtual QSize screenSize() const = 0;
};

} // namespace yw
