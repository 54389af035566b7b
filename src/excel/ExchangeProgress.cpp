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

ExchangeProgress::ExchangeProgress(QWidget *parent, const QString &label) : m_parent(parent), m_label(label)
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
    // The work cannot stop half-way: an import is one transaction, and a half-written workbook is of no use.
    dialog->setCancelButton(nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setMinimumWidth(360);
    dialog->show();
    m_dialog = dialog;
}

void ExchangeProgress::drawNow()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

void ExchangeProgress::runAside(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, [this] {
        showDialog();
        m_dialog->setRange(0, 0);
    });
    moment.start(qMax(0, int(momentMs() - m_clock.elapsed())));
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
}

} // namespace yw
