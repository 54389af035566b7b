#include "app/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

#include <unistd.h>

namespace yw
{

namespace
{

// A request is the tag followed by the path as a QDataStream string.
const QByteArray RequestTag = QByteArrayLiteral("YWB-OPEN-1\n");
constexpr int HandOverTimeoutMs = 2000;
// A path never needs more; a peer sending more is cut off.
constexpr qint64 MaximumRequestBytes = 64 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString &serverName, QObject *parent) : QObject(parent), m_name(serverName)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            receiveFrom(socket);
    });
}

QString SingleInstance::userServerName()
{
    // Qt makes the runtime folder when XDG_RUNTIME_DIR is unset and insists that only the user can enter it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("yuanwangbu-%1.socket").arg(::getuid()));
}

bool SingleInstance::handOver(const QString &file)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(HandOverTimeoutMs))
        return false;
    QByteArray request = RequestTag;
    QDataStream out(&request, QIODevice::Append);
    out << file;
    socket.write(request);
    if (!socket.waitForBytesWritten(HandOverTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(HandOverTimeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (m_server.listen(m_name))
        return true;
    // Another start may have begun listening a moment ago; otherwise the socket is a leftover.
    if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(HandOverTimeoutMs))
            return false;
    }
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void SingleInstance::receiveFrom(QLocalSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    auto handled = std::make_shared<bool>(false);
    auto finish = [this, socket, buffer, handled] {
        if (*handled)
            return;
        *handled = true;
        if (buffer->startsWith(RequestTag)) {
            QDataStream in(buffer->mid(RequestTag.size()));
            QString file;
            in >> file;
            if (in.status() == QDataStream::Ok)
                Q_EMIT fileHandedOver(file);
        }
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() > MaximumRequestBytes) {
            buffer->clear();
            socket->abort();
        }
    });
    connect(socket, &QLocalSocket::disconnected, this, [socket, buffer, finish] {
        buffer->append(socket->readAll());
        finish();
    });
    // The peer may have written and gone before the connection was taken.
    if (socket->bytesAvailable() > 0)
        buffer->append(socket->readAll());
    if (socket->state() == QLocalSocket::UnconnectedState)
        finish();
}

} // namespace yw
