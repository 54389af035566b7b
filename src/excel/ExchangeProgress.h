#pragma once

#include "workspace/WaitCursor.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>

class QProgressDialog;
class QWidget;

namespace yw
{

// Feedback for an import or an export: the wait cursor at once, and a progress dialog once the work has taken
// longer than a moment. Work on the store stays on the main thread and reports its steps, which keep the window
// drawn; work on files alone runs in a thread of its own while the window keeps drawing. User input waits until
// the work is done, except that a cancellable dialog takes its own: its cancel button (or Esc, or closing it) sets
// the cancel flag, which the work looks at.
class ExchangeProgress
{
public:
    enum Kind { Uncancellable, Cancellable };
    ExchangeProgress(QWidget *parent, const QString &label, Kind kind = Uncancellable);
    ~ExchangeProgress();
    ExchangeProgress(const ExchangeProgress &) = delete;
    ExchangeProgress &operator=(const ExchangeProgress &) = delete;

    // A step of main-thread work: done of total.
    void step(int done, int total);
    // What the work is doing now, for work of several phases.
    void setLabel(const QString &label);
    // Runs work in a thread and returns when it has ended; the dialog, once shown, runs without a known end.
    void runAside(const std::function<void()> &work);
    // Closes the dialog and restores the cursor, before a message.
    void release();

    bool dialogShown() const { return m_dialog != nullptr; }
    // Set once the user has cancelled; never for an uncancellable dialog.
    const std::atomic<bool> &cancelFlag() const { return m_cancel; }
    bool cancelled() const { return m_cancel.load(); }

    // How long work may run before the dialog appears; tests set 0.
    static int &momentMs();

private:
    void showDialog();
    void drawNow();
    // Which events may be handled while work runs: user input only once a cancellable dialog is up (it is
    // application modal, so the input can reach nothing else).
    int allowedEvents() const;

    QWidget *m_parent;
    QString m_label;
    Kind m_kind;
    std::atomic<bool> m_cancel = false;
    WaitCursor m_wait;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceDrawn;
    QProgressDialog *m_dialog = nullptr; // owned
};

} // namespace yw
