/*
 * Accepts connections on the local socket, drops those of other users and gathers each sender's
 * bytes in a buffer of its own until Decode finds a whole message. That message is first emitted
 * as handedOver, then acknowledged with one byte, and the connection is closed.
 */
#include "shell/HandOverServer.h"

#include "shell/InstanceAddress.h"

#include <QLocalSocket>
#include <QTimer>

#include <memory>

namespace vellora {
namespace {

// A sender that has not said all within this long is dropped, so that it holds nothing open.
constexpr int PatienceMilliseconds = 10000;

} // namespace

HandOverServer::HandOverServer(QObject* parent)
    : QObject(parent)
{
    connect(&server, &QLocalServer::newConnection, this, &HandOverServer::Accept);
}

bool HandOverServer::Listen(const std::string& socketPath)
{
    const QString path = QString::fromLocal8Bit(socketPath);
    // A killed window leaves its socket file behind, and listening on a path that exists would
    // fail.
    QLocalServer::removeServer(path);
    return server.listen(path);
}

void HandOverServer::Accept()
{
    while (QLocalSocket* connection = server.nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        if (!InstanceAddress::PeerIsThisUser(static_cast<int>(connection->socketDescriptor()))) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        // With the connection as its context, the timer does nothing once the connection has been
        // deleted.
        QTimer::singleShot(PatienceMilliseconds, connection, [connection] {
            connection->abort();
            connection->deleteLater();
        });
        auto received = std::make_shared<QByteArray>();
        connect(
            connection, &QLocalSocket::readyRead, this, [this, connection, received] { Read(*connection, *received); });
        // Bytes read in with the connection bring no signal of their own.
        if (connection->bytesAvailable() > 0) {
            Read(*connection, *received);
        }
    }
}

void HandOverServer::Read(QLocalSocket& connection, QByteArray& received)
{
    // The 64 bytes beyond MaxSize leave room for the head line, at most 30 bytes with its line
    // end, and the limit keeps the buffer from growing without end.
    received += connection.read(static_cast<qint64>(HandOverMessage::MaxSize) + 64 - received.size());
    HandOver handOver;
    switch (HandOverMessage::Decode(std::string_view(received.constData(), received.size()), handOver)) {
    case HandOverMessage::Status::Incomplete:
        return;
    case HandOverMessage::Status::Invalid:
        connection.abort();
        connection.deleteLater();
        return;
    case HandOverMessage::Status::Complete:
        break;
    }
    // Bytes that arrive later must not decode the same message a second time.
    received.clear();
    emit handedOver(handOver);
    connection.write(&HandOverMessage::Acknowledgement, 1);
    // Closes after the pending acknowledgement has been written, where abort would discard it.
    connection.disconnectFromServer();
}

} // namespace vellora
