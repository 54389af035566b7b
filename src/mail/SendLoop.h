#pragma once

#include "mail/MailRules.h"
#include "platform/SmtpClient.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace yw
{

// Everything one send job needs, copied when it starts so that the editor may change while it runs.
struct SendJob {
    QList<MailPair> pairs;
    QString subject;
    QString body;
    QString senderName;
    QString senderAddress;
    QString password;
    QString login;  // the login name as configured; empty: the whole sender address
    QString caFile; // further certificate authorities to trust for this server; empty: the system's alone
    QString server;
    int port = 25;
    QStringList attachments;
    bool resend = false; // the job runs for the failed-mail window
};

// What the loop tells its owner while it runs. Every call comes from the loop's own thread; `wait` is the only way
// the loop pauses, so that tests can pass a waiter that returns at once.
struct SendHooks {
    std::function<void(const QString &)> progress;
    std::function<void()> connectFailed;
    std::function<void(int milliseconds)> wait;
    // Set from another thread to stop before the next message; the remaining pairs count as failed.
    const std::atomic_bool *cancel = nullptr;
};

struct SendReport {
    QList<MailPair> failures;
    bool connectFailed = false;
    // When a connection failed: why, and the subject of the certificate the server showed, if one was read.
    SmtpFailure failure = SmtpFailure::None;
    QString certificateSubject;
};

namespace sendloop
{
inline constexpr int ConnectTimeoutMs = 5000;
inline constexpr int PauseMs = 5000;
inline constexpr int AllFailedPauseMs = 1000;

// Sends one copy per pair: before every tenth message a pause of 5 s and a new connection, so that one connection
// carries at most ten messages (nine on the first). A failed connection makes every remaining pair a failure.
// Addresses are checked here once more, whichever way they came: a pair whose address is not usable
// (mailrules::isUsableAddress) is a failure and never reaches the client, and with such a sender address no
// connection is made and every pair fails as after a failed connection.
// The client logs in with mailrules::loginName and is handed the job's CA file when the job names one.
SendReport run(const SendJob &job, SmtpClient &client, const SendHooks &hooks);

// The message shown after a failed connection: what went wrong, in plain words, and what to do about it.
QString connectFailureText(const SendJob &job, const SendReport &report);
} // namespace sendloop

} // namespace yw
