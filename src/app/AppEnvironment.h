#pragma once

#include <QString>

namespace yw
{

class Clock;
class Dialogs;
class Shell;

// What the main window needs from outside: where the program runs and the seams to the user and the desktop.
// main.cpp builds the real one; tests build one with a temporary run folder, scripted dialogs and a fixed clock.
// The objects are not owned and must outlive the window.
struct AppEnvironment {
    QString runFolder; // folder of the executable, without a trailing "/"
    Dialogs *dialogs = nullptr;
    Shell *shell = nullptr;
    Clock *clock = nullptr;
};

} // namespace yw
