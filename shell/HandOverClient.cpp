/*
 * Connects to the open window's Unix socket, sends one encoded hand-over and waits for the
 * one-byte answer. One deadline, fixed at the start, covers both the sending and the answer, so a
 * slow send leaves less time for the rest. The socket is non-blocking, so waiting happens in
 * WaitFor's poll and not in send or recv. A missing or refusing socket gives NoWindow; other
 * failures give Unanswered.
 */
#include "shell/HandOverClient.h"

#include "shell/InstanceAddress.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vellora {
namespace {

// Owns the descriptor, so that every return from Send closes it.
class Socket {
public:
    Socket()
        : fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
    }
    ~Socket()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    const int fd;
};

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready for the events or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        // Worked out anew on each turn, so that a poll interrupted by a signal does not start the
        // patience over.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready { fd, events, 0 };
        const int count = poll(&ready, 1, static_cast<int>(left.count()));
        // An error or a hang-up also counts as ready; the caller's next send or recv then reports
        // it.
        if (count > 0) {
            return true;
        }
        if (count < 0 && errno != EINTR) {
            return false;
        }
    }
}

} // namespace

HandOverClient::Result HandOverClient::Send(
    const std::string& socketPath, const HandOver& handOver, std::chrono::milliseconds patience)
{
    const Clock::time_point deadline = Clock::now() + patience;
    const Socket connection;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // One byte must stay free for the NUL, which the zeroed address supplies: a sun_path of 108
    // bytes takes a path of at most 107.
    if (connection.fd < 0 || socketPath.size() >= sizeof(address.sun_path)) {
        return Result::Unanswered;
    }
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    if (connect(connection.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Refused: a socket file that nobody listens on any more.
        return errno == ENOENT || errno == ECONNREFUSED ? Result::NoWindow : Result::Unanswered;
    }
    // The folder already keeps others out; a listener of another user's would not get the paths.
    if (!InstanceAddress::PeerIsThisUser(connection.fd)) {
        return Result::Unanswered;
    }

    const std::string message = HandOverMessage::Encode(handOver);
    std::size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // process. A partial send moves sent on, EINTR tries again at once, and EAGAIN waits for
        // room.
        const ssize_t count = send(connection.fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
        } else if (count < 0 && errno != EINTR && (errno != EAGAIN || !WaitFor(connection.fd, POLLOUT, deadline))) {
            return Result::Unanswered;
        }
    }
    char answer = 0;
    while (WaitFor(connection.fd, POLLIN, deadline)) {
        const ssize_t count = recv(connection.fd, &answer, 1, 0);
        if (count == 1) {
            return answer == HandOverMessage::Acknowledgement ? Result::Delivered : Result::Unanswered;
        }
        // A count of 0 means that the other side closed without an answer, as the server does with
        // an invalid message.
        if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            break;
        }
    }
    return Result::Unanswered;
}

} // namespace vellora
