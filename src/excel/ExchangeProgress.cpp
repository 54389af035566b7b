#include "excel/ExchangeProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

namespace yw
{

namespace
{

// Between two redraws during main-thread work.
constexpr int DrawIntervalMs = 50;

} // namespace

int &ExchangeProgress::momentMs()
{
    static int moment = 500;
    return moment;
}

ExchangeProgress::ExchangeProgress(QWidget *parent, const QString &label, Kind kind)
    : m_parent(parent), m_label(label), m_kind(kind)
{
    m_clock.start();
    m_sinceDrawn.start();
}

ExchangeProgress::~ExchangeProgress()
{
    release();
}

void ExchangeProgress::release()
{
    delete m_dialog;
    m_dialog = nullptr;
    m_wait.release();
}

void ExchangeProgress::showDialog()
{
    if (m_dialog)
        return;
    auto *dialog = new QProgressDialog(m_label, QString(), 0, 0, m_parent);
    dialog->setObjectName(QStringLiteral("导入导出进度"));
    dialog->setWindowTitle(QStringLiteral("我的缘网簿"));
    if (m_kind == Cancellable) {
        // An import is one transaction: a cancel rolls it back, and before the writing nothing has been written.
        dialog->setCancelButtonText(QStringLiteral("取消"));
        QObject::connect(dialog, &QProgressDialog::canceled, dialog, [this] { m_cancel = true; });
    } else {
        // An export cannot stop half-way: a half-written file is of no use.
        dialog->setCancelButton(nullptr);
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setMinimumWidth(360);
    dialog->show();
    m_dialog = dialog;
}

int ExchangeProgress::allowedEvents() const
{
    // A cancelled dialog hides itself, and with it the modality that kept the input from the window.
    return m_dialog && m_dialog->isVisible() && m_kind == Cancellable ? QEventLoop::AllEvents
                                                                      : QEventLoop::ExcludeUserInputEvents;
}

void ExchangeProgress::drawNow()
{
    QCoreApplication::processEvents(QEventLoop::ProcessEventsFlags(allowedEvents()));
    m_sinceDrawn.restart();
}

void ExchangeProgress::step(int done, int total)
{
    if (!m_dialog && m_clock.elapsed() >= momentMs())
        showDialog();
    if (m_dialog) {
        m_dialog->setMaximum(qMax(total, 1));
        m_dialog->setValue(qBound(0, done, qMax(total, 1)));
    }
    if (m_sinceDrawn.elapsed() >= DrawIntervalMs || done >= total)
        drawNow();
}

void ExchangeProgress::setLabel(const QString &label)
{
    m_label = label;
    if (m_dialog)
        m_dialog->setLabelText(label);
}

void ExchangeProgress::runAside(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    bool finished = false;
    QObject::connect(thread.get(), &QThread::finished, thread.get(), [&finished] { finished = true; });
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, [this] {
        showDialog();
        m_dialog->setRange(0, 0);
    });
    moment.start(qMax(0, int(momentMs() - m_clock.elapsed())));
    thread->start();
    // The thread's end is signalled to this thread, which wakes the wait.
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::ProcessEventsFlags(allowedEvents()) |
                                        QEventLoop::WaitForMoreEvents);
    thread->wait();
}

} // namespace yw
