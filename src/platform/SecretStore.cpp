#include "platform/SecretStore.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace yw
{

std::optional<QString> MemorySecretStore::read(const QString &key)
{
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.constEnd())
        return std::nullopt;
    return *it;
}

bool MemorySecretStore::write(const QString &key, const QString &secret)
{
    m_secrets.insert(key, secret);
    return true;
}

bool MemorySecretStore::remove(const QString &key)
{
    m_secrets.remove(key);
    return true;
}

namespace
{
// Runs a keychain job to its end. A keychain that does not answer within the time counts as unavailable.
QKeychain::Error runJob(QKeychain::Job *job)
{
    QPointer<QKeychain::Job> guard(job);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished || !guard)
        return QKeychain::OtherError;
    return job->error();
}

bool unreachable(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::OtherError ||
           error == QKeychain::NotImplemented || error == QKeychain::AccessDenied;
}
} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service) : m_service(service) {}

void KeychainSecretStore::probe()
{
    if (m_state != State::Unknown)
        return;
    QKeychain::ReadPasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("probe"));
    const QKeychain::Error error = runJob(&job);
    m_state = unreachable(error) ? State::Unavailable : State::Available;
}

bool KeychainSecretStore::isPersistent()
{
    probe();
    return m_state == State::Available;
}

std::optional<QString> KeychainSecretStore::read(const QString &key)
{
    if (!isPersistent())
        return m_fallback.read(key);
    QKeychain::ReadPasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    if (runJob(&job) != QKeychain::NoError)
        return m_fallback.read(key);
    return job.textData();
}

bool KeychainSecretStore::write(const QString &key, const QString &secret)
{
    if (!isPersistent())
        return m_fallback.write(key, secret);
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(secret);
    const QKeychain::Error error = runJob(&job);
    if (error == QKeychain::NoError)
        return true;
    if (unreachable(error))
        m_state = State::Unavailable;
    return m_fallback.write(key, secret);
}

bool KeychainSecretStore::remove(const QString &key)
{
    m_fallback.remove(key);
    if (!isPersistent())
        return true;
    QKeychain::DeletePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    const QKeychain::Error error = runJob(&job);
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace yw
