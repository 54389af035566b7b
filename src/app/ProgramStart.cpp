#include "app/ProgramStart.h"

#include "app/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>

#include <utility>

namespace yw
{

namespace
{

// How often a request waits for the window to finish a dialog or a long piece of work.
constexpr int RetryMs = 200;

bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

ProgramStart::ProgramStart(const QString &serverName, QObject *parent) : QObject(parent), m_instance(serverName)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &ProgramStart::deliverWhenIdle);
    connect(&m_instance, &SingleInstance::fileHandedOver, this, &ProgramStart::receive);
}

bool ProgramStart::handOver(const QString &file)
{
    return m_instance.handOver(file);
}

void ProgramStart::serve(MainWindow &window, const QString &file)
{
    m_window = &window;
    m_instance.listen();
    // Before the window's first idle pass this only notes the file: it is opened in place of the start chooser.
    if (!file.isEmpty())
        window.openDatabaseFile(file);
}

void ProgramStart::receive(const QString &file)
{
    // A bare "come forward" does not replace a file still waiting to be opened.
    if (!file.isEmpty() || !m_pending)
        m_pending = file;
    deliverWhenIdle();
}

bool ProgramStart::windowBusy() const
{
    // A message box or file dialog is up, or the window is in the middle of long work (it shows the wait cursor
    // then): a new open flow must not start inside another one. The request waits and is tried again.
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() || QApplication::overrideCursor() ||
           QThread::currentThread()->loopLevel() > 1;
}

void ProgramStart::deliverWhenIdle()
{
    if (!m_pending || !m_window || m_window->hasEnded())
        return;
    if (windowBusy()) {
        m_retry.start();
        return;
    }
    const QString file = *std::exchange(m_pending, std::nullopt);
    MainWindow &window = *m_window;
    if (window.isHiddenToTray()) {
        // The hidden window comes back only with the open database's password, as from the tray.
        window.showFromTray();
        if (window.isHiddenToTray())
            return;
    } else {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
    }
    window.raise();
    window.activateWindow();
    // The file already open stays open as it is.
    if (file.isEmpty() || (window.state().databaseOpen && sameFile(window.state().databasePath, file)))
        return;
    window.openDatabaseFile(file);
}

} // namespace yw
