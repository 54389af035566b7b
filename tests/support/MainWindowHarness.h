#pragma once

#include "app/AppEnvironment.h"
#include "app/MainWindow.h"
#include "support/FixedClock.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedShell.h"
#include "support/TempRunFolder.h"
#include "workspace/AppSettings.h"
#include "workspace/CurrentPerson.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>

namespace yw
{
class AppSettings;
} // namespace yw

namespace yw::test
{

// The real main window in a temporary program folder, with scripted dialogs, a recording desktop and a fixed clock.
// Settings may be written before the window starts; start() builds and shows it and waits for its first idle pass.
class MainWindowHarness
{
public:
    explicit MainWindowHarness(const QString &baseFolder = {});
    ~MainWindowHarness();

    TempRunFolder run;
    ScriptedDialogs dialogs;
    ScriptedShell shell;
    FixedClock clock;

    // The settings file of the run folder, for arranging and checking settings.
    AppSettings &settings();
    // A first start writes automatic backups on close into a new settings file; tests start with them off (a
    // settings file that says so) unless they set this to see a first start as a user meets it.
    bool firstStartAsOnADesktop = false;
    void writeSetting(const QString &key, const QString &text);

    // prepare runs on the new window before it is shown, as main() prepares it (ProgramStart::serve).
    MainWindow &start(const std::function<void(MainWindow &)> &prepare = {});
    MainWindow &window() { return *m_window; }
    void destroyWindow();

    template <typename T = QWidget> T *find(const QString &name) const;
    QAction *action(const QString &name) const;
    // A top-level window (start chooser, password window, ...) by its object name; null when none is open.
    static QWidget *topLevel(const QString &name);

    // Waits until the main window is the active one again, e.g. after a database was opened over the loading
    // window; the activation arrives as an event, as it does from a window manager.
    bool waitUntilActive();

    // Makes a shown window the active one and waits until it is; false when it never became active.
    static bool activate(QWidget *window);

    // Clicks a check box or radio button on its indicator, where a click counts.
    static void clickBox(QWidget *box);

    // A folder beside the run folder for database files.
    QString dataPath(const QString &name) const;

private:
    AppEnvironment m_env;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<MainWindow> m_window;
};

template <typename T> T *MainWindowHarness::find(const QString &name) const
{
    return m_window->findChild<T *>(name);
}

} // namespace yw::test
