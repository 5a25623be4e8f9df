/*
 * Runs a real HandOverServer on a socket in a scratch folder and checks what reaches its
 * handedOver signal. The server works on the test thread's event loop, so a blocking send goes
 * through a second thread while this one keeps serving. The cases cover a socket file with no
 * listener behind it, bytes that are no message, and a sender running as another user. A signal
 * spy, set up before Listen, counts what was accepted.
 */
#include "tests/support/FileTestSupport.h"
#include "tests/support/WidgetTestSupport.h"

#include "shell/HandOverClient.h"
#include "shell/HandOverServer.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace vellora;

namespace {

const HandOver Sample { FileCommand::Encrypt, { "/home/someone/a.txt" }, {} };

// Sends from another thread, as a later start would, while this thread's loop serves the socket.
HandOverClient::Result SendWhileServing(const std::string& socket, const HandOver& handOver)
{
    // Both are shared with the sending thread. The result is stored before done is set, so whoever
    // sees done also sees the final result.
    std::atomic<bool> done = false;
    std::atomic<HandOverClient::Result> result = HandOverClient::Result::Unanswered;
    std::thread start([&] {
        result = HandOverClient::Send(socket, handOver, std::chrono::seconds(30));
        done = true;
    });
    // Runs the event loop while waiting; without that the server could not accept or answer, and
    // the send would run out its patience.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    // The thread uses this function's locals by reference, so it has to end before they go, also
    // when the wait ran out.
    start.join();
    return finished ? result.load() : HandOverClient::Result::Unanswered;
}

// Connects and sends the bytes whole; false when it cannot.
bool SendUnchecked(const std::string& socket, const std::string& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path; the zeroed address then supplies the closing NUL.
    std::memcpy(address.sun_path, socket.data(), socket.size());
    const bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
        && send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return sent;
}

} // namespace

class HandOverServerTest : public QObject {
    Q_OBJECT

private slots:
    void socketLeftByAKilledWindowIsTakenOver();
    void bytesThatAreNoMessageAreDroppedAndTheServerGoesOn();
    void anotherUsersProcessIsRefused();
};

void HandOverServerTest::socketLeftByAKilledWindowIsTakenOver()
{
    const ScratchFolder folder;
    const std::string socket = folder.Path(QStringLiteral("window.socket"));
    {
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket.data(), socket.size());
        // Binding creates the socket file, and closing the descriptor does not remove it. The file
        // stays with nobody listening.
        QCOMPARE(bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        close(left);
    }
    // Shows first that the file alone does not count as a window, so the delivery below is due to
    // the server taking the path over.
    QCOMPARE(HandOverClient::Send(socket, Sample, std::chrono::seconds(5)), HandOverClient::Result::NoWindow);
    HandOverServer server;
    QSignalSpy handedOver(&server, &HandOverServer::handedOver);
    QVERIFY(server.Listen(socket));
    QCOMPARE(SendWhileServing(socket, Sample), HandOverClient::Result::Delivered);
    QCOMPARE(handedOver.size(), 1);
    const auto received = handedOver.front().front().value<HandOver>();
    QCOMPARE(received.command, Sample.command);
    QCOMPARE(received.paths, Sample.paths);
}

void HandOverServerTest::bytesThatAreNoMessageAreDroppedAndTheServerGoesOn()
{
    const ScratchFolder folder;
    const std::string socket = folder.Path(QStringLiteral("window.socket"));
    HandOverServer server;
    QSignalSpy handedOver(&server, &HandOverServer::handedOver);
    QVERIFY(server.Listen(socket));

    QLocalSocket stranger;
    stranger.connectToServer(QString::fromStdString(socket));
    QVERIFY(stranger.waitForConnected(5000));
    stranger.write("GET / HTTP/1.1\r\n\r\n");
    // Runs the event loop until the server drops the connection; client and server share this
    // thread, so a blocking wait would stall both.
    QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
    // The refused sender gets no acknowledgement byte either.
    QVERIFY(stranger.readAll().isEmpty());
    QCOMPARE(handedOver.size(), 0);

    // A proper message after the bad one still arrives, and the count of 1 is this message alone.
    QCOMPARE(SendWhileServing(socket, Sample), HandOverClient::Result::Delivered);
    QCOMPARE(handedOver.size(), 1);
}

// The folder keeps other users out; this opens it to them, to show that the server alone refuses
// them too. The sender runs as nobody, which takes root.
void HandOverServerTest::anotherUsersProcessIsRefused()
{
    if (geteuid() != 0) {
        QSKIP("running a sender as another user takes root");
    }
    const ScratchFolder folder;
    const std::string socket = folder.Path(QStringLiteral("window.socket"));
    HandOverServer server;
    QSignalSpy handedOver(&server, &HandOverServer::handedOver);
    QVERIFY(server.Listen(socket));
    const std::string folderPath = folder.Path(QString());
    // Done after Listen, as the socket file exists only then. Others need search permission on the
    // folder and write permission on the socket to connect.
    QCOMPARE(chmod(folderPath.c_str(), 0755), 0);
    QCOMPARE(chmod(socket.c_str(), 0777), 0);

    // Its message waits in the socket while this thread is held in the child's wait. Sent without
    // the client, which would itself refuse a server of another user's.
    const test::ChildResult result = test::RunUnprivileged(
        [&] { return SendUnchecked(socket, HandOverMessage::Encode(Sample)) ? "sent" : "not sent"; });
    // Without this check a sender stopped by file permissions would also leave the count at 0, and
    // the test would prove nothing about the server.
    QCOMPARE(QString::fromStdString(result.output), QStringLiteral("sent"));
    // Gives the server's event loop time to accept the waiting connection and judge it, before the
    // count is read.
    QTest::qWait(300);
    QCOMPARE(handedOver.size(), 0);
}

QTEST_MAIN(HandOverServerTest)
#include "HandOverServerTest.moc"
