#pragma once

#include "events/ReminderBook.h"

#include <QObject>
#include <QPointer>

class QTimer;

namespace yw
{

class ReminderWindow;
class Workspace;

// The reminders of the open database: the scan when it is opened and the refresh after every change of a current
// list, birthdays as the settings choose, the status cell "有提醒"/"无提醒", the window "事务提醒" with its automatic
// opening, and the two reminder choices "ZDTX" and "DRZTXYC", which the window and the settings page show both.
class Reminders : public QObject
{
    Q_OBJECT
public:
    explicit Reminders(Workspace &window, QObject *parent = nullptr);

    const ReminderBook &book() const { return m_book; }
    bool isDue() const { return m_book.isDue(); }
    // The open reminder window; null when none is open.
    ReminderWindow *window() const;

    // Opening a database, before the tree is built: whether the reminder window was last filled today
    // ("提醒日期戳" of the first record). An empty file counts as another day.
    void noteStampBeforeLoading();
    // Opening a database, once its first person is shown: the scan and the status cell; then, when the loading
    // window has gone, the reminder window if the settings ask for it. The scan goes on in slices after the tree is
    // drawn (a small file is scanned at once); the window, if due, opens when the scan has ended.
    void scanAfterOpening();
    void openIfConfigured();
    bool isScanning() const { return m_book.isScanning(); }
    // Most records read in the first piece, before the window is drawn, and in each later piece.
    static constexpr int FirstPieceRows = 2000;
    static constexpr int PieceRows = 500;
    // The longest stretch of scanning before the event loop runs again.
    static constexpr int SliceMs = 20;
    // The database is closing: the window goes and nothing is due any more.
    void databaseClosed();
    // A current list of the person with this number has changed.
    void refresh(int itemNumber);
    // "今日提醒".
    void showToday();
    // The main window hides to the tray: the reminder window, which shows the database's data, goes with it and
    // comes back when the main window is shown again.
    void hideWithMainWindow();
    void showWithMainWindow();

    // The settings page's boxes were clicked; the settings are written already.
    void autoReminderChosen(bool on);
    void oncePerDayChosen(bool on);
    // "提醒生日" or "提前天数" changed ("SRTX", "SRTQ" are written already): the reminders are scanned again.
    void birthdayChoiceChanged();

Q_SIGNALS:
    // The reminder window changed "ZDTX" or "DRZTXYC": the settings page shows them again.
    void choicesChanged();
    // The scan after opening has read the whole file.
    void scanFinished();

private:
    // The birthday choice of the settings file, given to the book.
    void takeBirthdayChoice();
    void rescan();
    void continueScan();
    void finishScanNow();
    void scanEnded();
    void showStatus();
    void openWindow();
    void fillWindow();
    // An open window shows the list as it is now, or closes when nothing is due any more.
    void followInWindow();
    void writeStamp();
    void revealPerson(int itemNumber);
    void onOncePerDayClicked(bool checked);
    void onNoMoreClicked(bool checked);

    Workspace &m_workspace;
    ReminderBook m_book;
    QPointer<ReminderWindow> m_window;
    bool m_stampWasToday = false;
    bool m_hiddenWithMainWindow = false;
    QTimer *m_scanTimer = nullptr;
    bool m_openWhenScanned = false; // the reminder window was asked for while the scan went on
};

} // namespace yw
