#pragma once

#include <QString>
#include <QStringList>

namespace yw
{

// The program's command line: "--help", "--version" and at most one database file to open.
struct CommandLine {
    enum class Action {
        Run,     // start (or hand the file to the program already running)
        Help,    // print text to standard output and end
        Version, // print text to standard output and end
        Error,   // print text to standard error and end with a failure
    };

    Action action = Action::Run;
    QString file; // absolute path of the database to open; empty when none was given
    QString text; // what Help, Version and Error print

    // arguments: as QCoreApplication::arguments() gives them, the program first. Help and version win over
    // mistakes elsewhere on the line.
    static CommandLine parse(const QStringList &arguments);
    // Whether the line asks only for help or the version. Those need no window system, so main() answers them
    // before it connects to one; the line may still hold options Qt's own application object would take.
    static bool asksForTextOnly(const QStringList &arguments);
    // "2.5": the project's version.
    static QString version();
};

} // namespace yw
