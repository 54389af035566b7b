#include "support/MainWindowHarness.h"

#include "app/MainWindow.h"
#include "backup/BackupSettings.h"
#include "support/WaitFor.h"
#include "workspace/AppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace yw::test
{

MainWindowHarness::MainWindowHarness(const QString &baseFolder) : run(baseFolder)
{
    m_env.runFolder = run.path();
    m_env.dialogs = &dialogs;
    m_env.shell = &shell;
    m_env.clock = &clock;
    QDir(run.path()).mkpath(QStringLiteral("data"));
}

MainWindowHarness::~MainWindowHarness()
{
    destroyWindow();
}

AppSettings &MainWindowHarness::settings()
{
    if (!m_settings) {
        const QString folder = AppSettings::settingsFolderFor(run.path());
        m_settings = std::make_unique<AppSettings>(folder, AppSettings::driveRootFor(run.path()));
    }
    return *m_settings;
}

void MainWindowHarness::writeSetting(const QString &key, const QString &text)
{
    settings().writeSetting(key, text);
}

MainWindow &MainWindowHarness::start(const std::function<void(MainWindow &)> &prepare)
{
    if (!firstStartAsOnADesktop && !QFileInfo::exists(settings().filePath()))
        settings().write(backup::SettingKey::AutoBackup, SettingKey::Entry, QStringLiteral("假"));
    m_window = std::make_unique<MainWindow>(m_env);
    if (prepare)
        prepare(*m_window);
    // As on a desktop, the window the user works in is the active one, so that focus moves with clicks and keys.
    // The first idle pass may open the start chooser, which then takes the activation, or end the program (a
    // refused low resolution) before the window could become active at all.
    bool wasActive = false;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [this, &wasActive](QWindow *window) {
            wasActive = wasActive || (window && window == m_window->windowHandle());
        });
    m_window->show();
    m_window->activateWindow();
    const bool activated = waitFor([&] { return wasActive || m_window->isActiveWindow() || m_window->hasEnded(); });
    QObject::disconnect(watch);
    if (!activated)
        ADD_FAILURE() << "the main window never became active";
    waitFor([this] { return m_window->state().firstIdleDone || m_window->hasEnded(); });
    return *m_window;
}

void MainWindowHarness::destroyWindow()
{
    m_window.reset();
    settle();
}

bool MainWindowHarness::waitUntilActive()
{
    const bool active = waitFor([this] { return m_window->isActiveWindow(); });
    settle();
    return active;
}

bool MainWindowHarness::activate(QWidget *window)
{
    // As on a desktop, the window the user works in is the active one, so that focus moves with clicks and keys.
    window->activateWindow();
    window->raise();
    return QTest::qWaitForWindowActive(window);
}

QAction *MainWindowHarness::action(const QString &name) const
{
    return m_window->findChild<QAction *>(name);
}

QWidget *MainWindowHarness::topLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

void MainWindowHarness::clickBox(QWidget *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QString MainWindowHarness::dataPath(const QString &name) const
{
    return run.filePath(QStringLiteral("data/") + name);
}

} // namespace yw::test
