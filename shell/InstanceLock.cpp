/*
 * Holds an exclusive flock through one open descriptor: closing it gives up the lock, and so does
 * the end of the process. An fd of -1 marks an object that holds nothing, as after a move or
 * Release.
 */
#include "shell/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace vellora {

std::optional<InstanceLock> InstanceLock::Take(const std::string& path, std::chrono::milliseconds patience)
{
    // O_CLOEXEC matters here, since a program started meanwhile would inherit the descriptor and
    // keep the lock alive.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    // Polled rather than waited on, so that a holder that was stopped cannot hold this start forever.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The deadline is checked after a failed try, so even a patience of zero tries once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return InstanceLock(fd);
}

InstanceLock::InstanceLock(int lockedFd)
    : fd(lockedFd)
{
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd(other.fd)
{
    other.fd = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        // The lock held so far is given up before the other's is taken over.
        Release();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock()
{
    Release();
}

void InstanceLock::Release()
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

} // namespace vellora
