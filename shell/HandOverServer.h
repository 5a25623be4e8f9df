#pragma once

#include "shell/HandOverMessage.h"

#include <QLocalServer>
#include <QObject>

#include <string>

class QLocalSocket;

namespace vellora {

// The open window's side of the hand-over: listens on the socket and passes on each whole message
// from a process of this user's. Anything else (another user, bytes that are no message, a sender
// that stalls) is dropped with its connection.
class HandOverServer : public QObject {
    Q_OBJECT

public:
    explicit HandOverServer(QObject* parent = nullptr);

    // Listens at the path, taking it over from a window that was killed: the caller has found
    // that nothing answers there. False when it cannot listen.
    bool Listen(const std::string& socketPath);

signals:
    void handedOver(const vellora::HandOver& handOver);

private:
    void Accept();
    void Read(QLocalSocket& connection, QByteArray& received);

    QLocalServer server;
};

} // namespace vellora
