#pragma once

#include "mail/SendLoop.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace yw
{

class SmtpClient;

// Runs one send job at a time on a worker thread. Everything the job reports reaches the owner as signals on the
// owner's (the window's) thread. Destroying the sender stops the job before its next message and waits for it.
class MailSender : public QObject
{
    Q_OBJECT
public:
    using ClientFactory = std::function<std::unique_ptr<SmtpClient>()>;
    // Called on the worker thread to pause the loop; the default one sleeps there in short steps and ends early
    // when the job is stopped.
    using Waiter = std::function<void(int milliseconds)>;

    explicit MailSender(QObject *parent = nullptr);
    ~MailSender() override;

    void setClientFactory(ClientFactory factory) { m_factory = std::move(factory); }
    void setWaiter(Waiter waiter) { m_waiter = std::move(waiter); }

    bool isRunning() const { return m_thread != nullptr; }
    // False when a job is still running.
    bool start(const SendJob &job);

Q_SIGNALS:
    void progress(const QString &text);
    void finished(const yw::SendJob &job, const yw::SendReport &report);

private:
    ClientFactory m_factory;
    Waiter m_waiter;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
};

} // namespace yw
