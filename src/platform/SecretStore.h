#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace yw
{

// Where secrets are kept (the mail password): the system keychain, never the settings file. Used from the
// user-interface thread.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // No value when nothing is stored under the key.
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual bool remove(const QString &key) = 0;
    // Whether secrets outlive the program; false when they are kept in memory only, until the program ends.
    virtual bool isPersistent() = 0;
};

// Secrets in memory, for tests and as the keychain's stand-in when no keychain service runs.
class MemorySecretStore : public SecretStore
{
public:
    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;
    bool isPersistent() override { return false; }

    const QHash<QString, QString> &secrets() const { return m_secrets; }

private:
    QHash<QString, QString> m_secrets;
};

// The system keychain through QtKeychain (the Secret Service on Linux desktops). When the keychain cannot be
// reached (no service, no session bus) the store says so through isPersistent() and keeps the secrets in memory
// until the program ends.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(const QString &service);

    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;
    bool isPersistent() override;

private:
    enum class State { Unknown, Available, Unavailable };
    void probe();

    QString m_service;
    State m_state = State::Unknown;
    MemorySecretStore m_fallback;
};

} // namespace yw
