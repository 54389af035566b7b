#include "support/MainWindowHarness.h"

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QTest>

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
    m_window = std::make_unique<MainWindow>(m_env);
    if (prepare)
        prepare(*m_window);
    m_window->show();
    waitFor([this] { return m_window->state().firstIdleDone || m_window->hasEnded(); });
    return *m_window;
}

void MainWindowHarness::destroyWindow()
{
    m_window.reset();
    settle();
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
