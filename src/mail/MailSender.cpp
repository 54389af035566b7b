#include "mail/MailSender.h"

#include "platform/CurlSmtpClient.h"

#include <QThread>

namespace yw
{

MailSender::MailSender(QObject *parent) : QObject(parent)
{
    m_factory = [] { return std::make_unique<CurlSmtpClient>(); };
}

MailSender::~MailSender()
{
    if (m_thread) {
        m_cancel->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

bool MailSender::start(const SendJob &job)
{
    if (m_thread)
        return false;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<SmtpClient> client(m_factory());
    Waiter waiter = m_waiter;
    if (!waiter) {
        waiter = [cancel = m_cancel](int milliseconds) {
            for (int waited = 0; waited < milliseconds && !cancel->load(); waited += 50)
                QThread::msleep(50);
        };
    }
    QPointer<MailSender> self(this);
    m_thread = QThread::create([this, self, job, client, waiter, cancel = m_cancel] {
        SendHooks hooks;
        hooks.progress = [this, self](const QString &text) {
            QMetaObject::invokeMethod(
                this,
                [self, text] {
                    if (self)
                        Q_EMIT self->progress(text);
                },
                Qt::QueuedConnection);
        };
        hooks.wait = waiter;
        hooks.cancel = cancel.get();
        const SendReport report = sendloop::run(job, *client, hooks);
        QMetaObject::invokeMethod(
            this,
            [self, job, report] {
                if (!self)
                    return;
                self->m_thread->wait();
                delete self->m_thread;
                self->m_thread = nullptr;
                Q_EMIT self->finished(job, report);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
    return true;
}

} // namespace yw
