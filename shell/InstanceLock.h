#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vellora {

// An exclusive lock on a file, held from Take until it is released or destroyed. The file stays:
// removing it would let a start lock a new file while another still holds the old one.
class InstanceLock {
public:
    // Nothing when the file cannot be opened or another process holds it for longer than patience.
    static std::optional<InstanceLock> Take(const std::string& path, std::chrono::milliseconds patience);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    void Release();

private:
    explicit InstanceLock(int fd);

    int fd;
};

} // namespace vellora
