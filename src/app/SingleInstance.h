#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace yw
{

// One program per user: the first start listens on a local socket, later starts hand their file to it and end.
// Only the user's own processes can reach the socket (it lies in the user's runtime folder and is made for the
// user alone); what arrives is only ever a path for the normal open flow.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // serverName: a full socket path, or a name Qt places in the temporary folder.
    explicit SingleInstance(const QString &serverName, QObject *parent = nullptr);

    // The socket of the current user: in the runtime folder (private to the user), named with the user's id.
    static QString userServerName();

    // Hands the file (empty: just "come forward") to a program already listening; true when it took it.
    bool handOver(const QString &file);
    // Listens for later starts; a socket left behind by a program that ended without removing it is replaced.
    // False when even that fails: the program then runs on alone.
    bool listen();
    bool isListening() const { return m_server.isListening(); }

Q_SIGNALS:
    // A later start handed over a file (or an empty path: it only wants the running window to come forward).
    void fileHandedOver(const QString &file);

private:
    void receiveFrom(class QLocalSocket *socket);

    QString m_name;
    QLocalServer m_server;
};

} // namespace yw
