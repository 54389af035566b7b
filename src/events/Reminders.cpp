#include "events/Reminders.h"

#include "events/ReminderWindow.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tree/ItemDirectory.h"
#include "workspace/AppSettings.h"
#include "workspace/AppState.h"
#include "workspace/WaitCursor.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QTimer>
#include <QTreeWidget>

#include <limits>

namespace yw
{

Reminders::Reminders(Workspace &window, QObject *parent) : QObject(parent), m_workspace(window)
{
    setObjectName(QStringLiteral("事务提醒管理"));
    m_scanTimer = new QTimer(this);
    m_scanTimer->setObjectName(QStringLiteral("提醒扫描时钟"));
    m_scanTimer->setInterval(0);
    connect(m_scanTimer, &QTimer::timeout, this, &Reminders::continueScan);
}

ReminderWindow *Reminders::window() const
{
    return m_window;
}

void Reminders::noteStampBeforeLoading()
{
    m_stampWasToday = ReminderBook::stampIsToday(m_workspace.store(), m_workspace.clock().today());
}

void Reminders::scanAfterOpening()
{
    takeBirthdayChoice();
    m_scanTimer->stop();
    m_openWhenScanned = false;
    m_book.beginScan(m_workspace.clock().today());
    if (m_book.scanSome(m_workspace.store(), FirstPieceRows)) {
        scanEnded();
        return;
    }
    // The cell says nothing until the scan has ended, rather than what it said of the file before.
    m_workspace.setStatusText(1, QString());
    m_scanTimer->start();
}

void Reminders::continueScan()
{
    if (!m_workspace.state().databaseOpen || !m_book.isScanning()) {
        m_scanTimer->stop();
        return;
    }
    const QDeadlineTimer deadline(SliceMs);
    while (!m_book.scanSome(m_workspace.store(), PieceRows)) {
        if (deadline.hasExpired())
            return;
    }
    m_scanTimer->stop();
    scanEnded();
}

void Reminders::finishScanNow()
{
    if (!m_book.isScanning())
        return;
    m_scanTimer->stop();
    {
        WaitCursor wait;
        while (!m_book.scanSome(m_workspace.store(), std::numeric_limits<int>::max())) {
        }
    }
    scanEnded();
}

void Reminders::scanEnded()
{
    showStatus();
    followInWindow();
    if (m_openWhenScanned) {
        m_openWhenScanned = false;
        openIfConfigured();
    }
    Q_EMIT scanFinished();
}

void Reminders::takeBirthdayChoice()
{
    const AppSettings &settings = m_workspace.settings();
    m_book.setBirthdayChoice({settings.readLogical(SettingKey::BirthdayReminder),
                              birthday::advanceFromText(settings.readSetting(SettingKey::BirthdayAdvance))});
}

void Reminders::rescan()
{
    // A full scan now replaces one under way, and ends it as that one would have ended.
    const bool wasScanning = m_book.isScanning();
    m_scanTimer->stop();
    {
        WaitCursor wait;
        m_book.scan(m_workspace.store(), m_workspace.clock().today());
    }
    if (wasScanning) {
        scanEnded();
        return;
    }
    showStatus();
}

void Reminders::openIfConfigured()
{
    if (m_book.isScanning()) {
        m_openWhenScanned = true;
        return;
    }
    AppSettings &settings = m_workspace.settings();
    if (!m_book.isDue() || !settings.readLogical(SettingKey::AutoReminder))
        return;
    if (!settings.readLogical(SettingKey::ReminderOncePerDay) || !m_stampWasToday)
        openWindow();
}

void Reminders::databaseClosed()
{
    // The rows of the window belong to the database that is closing; their numbers mean nothing in the next one.
    if (m_window)
        m_window->close();
    m_scanTimer->stop();
    m_openWhenScanned = false;
    m_book.clear();
    m_stampWasToday = false;
}

void Reminders::followInWindow()
{
    if (!m_window)
        return;
    if (m_book.isDue())
        fillWindow();
    else
        m_window->close();
}

void Reminders::refresh(int itemNumber)
{
    if (!m_workspace.state().databaseOpen)
        return;
    takeBirthdayChoice();
    m_book.update(m_workspace.store(), itemNumber, m_workspace.clock().today());
    showStatus();
    followInWindow();
}

void Reminders::showToday()
{
    // A program left running over midnight would otherwise remind of yesterday.
    finishScanNow();
    takeBirthdayChoice();
    if (m_workspace.state().databaseOpen &&
        (m_book.scanDay() != m_workspace.clock().today() || m_book.birthdayChoice() != m_book.scannedChoice())) {
        rescan();
        if (m_window && !m_book.isDue())
            m_window->close();
    }
    if (!m_book.isDue()) {
        m_workspace.dialogs().inform(QStringLiteral("今日没有需要提醒的事务。"));
        return;
    }
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    openWindow();
}

void Reminders::hideWithMainWindow()
{
    m_hiddenWithMainWindow = m_window && m_window->isVisible();
    if (m_hiddenWithMainWindow)
        m_window->hide();
}

void Reminders::showWithMainWindow()
{
    if (m_hiddenWithMainWindow && m_window)
        m_window->show();
    m_hiddenWithMainWindow = false;
}

void Reminders::showStatus()
{
    m_workspace.setStatusText(1, m_book.isDue() ? QStringLiteral("有提醒") : QStringLiteral("无提醒"));
}

void Reminders::openWindow()
{
    QWidget *main = m_workspace.widget();
    m_window = new ReminderWindow(main);
    m_window->oncePerDayBox()->setChecked(m_workspace.settings().readLogical(SettingKey::ReminderOncePerDay));
    m_window->noMoreBox()->setChecked(false);
    connect(m_window, &ReminderWindow::personRequested, this, &Reminders::revealPerson);
    connect(m_window, &ReminderWindow::oncePerDayClicked, this, &Reminders::onOncePerDayClicked);
    connect(m_window, &ReminderWindow::noMoreClicked, this, &Reminders::onNoMoreClicked);
    fillWindow();
    if (main)
        m_window->move(main->geometry().center() - m_window->rect().center());
    m_window->show();
    m_window->raise();
}

void Reminders::fillWindow()
{
    if (m_workspace.settings().readLogical(SettingKey::ReminderOncePerDay))
        writeStamp();
    m_window->fill(m_book.entries(), m_workspace.clock().today());
}

void Reminders::writeStamp()
{
    if (m_workspace.state().databaseOpen)
        ReminderBook::writeStamp(m_workspace.store(), m_workspace.clock().today());
}

void Reminders::revealPerson(int itemNumber)
{
    m_workspace.mainTree()->setFocus(Qt::OtherFocusReason);
    if (!m_workspace.state().databaseOpen || !m_workspace.settlePendingEdit())
        return;
    // The directory is read now rather than kept from the last scan: the tree may have changed since.
    ItemDirectory directory;
    {
        WaitCursor wait;
        directory.load(m_workspace.store());
    }
    const QList<int> path = directory.revealPath(itemNumber);
    if (!path.isEmpty())
        m_workspace.goToPath(path);
}

void Reminders::onOncePerDayClicked(bool checked)
{
    m_workspace.settings().writeLogical(SettingKey::ReminderOncePerDay, checked);
    if (checked)
        writeStamp();
    Q_EMIT choicesChanged();
}

void Reminders::onNoMoreClicked(bool checked)
{
    AppSettings &settings = m_workspace.settings();
    settings.writeLogical(SettingKey::AutoReminder, !checked);
    if (checked) {
        settings.writeLogical(SettingKey::ReminderOncePerDay, false);
        if (m_window)
            m_window->oncePerDayBox()->setChecked(false);
    }
    Q_EMIT choicesChanged();
}

void Reminders::autoReminderChosen(bool on)
{
    if (!m_window)
        return;
    m_window->noMoreBox()->setChecked(!on);
    if (!on)
        m_window->oncePerDayBox()->setChecked(false);
}

void Reminders::birthdayChoiceChanged()
{
    takeBirthdayChoice();
    if (!m_workspace.state().databaseOpen)
        return;
    rescan();
    followInWindow();
}

void Reminders::oncePerDayChosen(bool on)
{
    if (m_window)
        m_window->oncePerDayBox()->setChecked(on);
}

} // namespace yw
