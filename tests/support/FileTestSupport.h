#pragma once

#include "files/io/PosixFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace vellora::test {

// A folder of its own for one test, removed with everything in it afterwards. Others may enter it,
// so that a child running as an unprivileged user can work in it. Made in /tmp unless the caller
// names another parent (a benchmark that needs a disk, say).
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& parent = "/tmp");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const { return path + "/" + name; }

    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::string path;
};

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
// Bytes that vary from one position to the next, so that a permuted block shows.
std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint32_t seed = 1);
bool Exists(const std::string& path);
// The text `times` times over.
std::string Repeated(std::string_view text, int times);
// A listening socket bound at the path; -1 when it cannot be made.
int BindSocket(const std::string& path);

// Puts a test's stand-in for a system call of PosixFile in place for its lifetime.
template <typename Call, void (*Set)(Call)> class ScopedCall {
public:
    explicit ScopedCall(Call call) { Set(std::move(call)); }
    ~ScopedCall() { Set({}); }
    ScopedCall(const ScopedCall&) = delete;
    ScopedCall& operator=(const ScopedCall&) = delete;
};
using ScopedReadCall = ScopedCall<PosixFile::ReadCall, PosixFile::SetReadCall>;
using ScopedWriteCall = ScopedCall<PosixFile::WriteCall, PosixFile::SetWriteCall>;

struct ChildResult {
    bool exitedNormally = false;
    std::string output;
};

// Runs the body in a forked child; returns what the body returned, or the text of what it threw.
ChildResult RunInChild(const std::function<std::string()>& body);
// The same as the user nobody when this process is root, so that file permissions hold.
ChildResult RunUnprivileged(const std::function<std::string()>& body);
// The user the child of RunUnprivileged runs as.
unsigned UnprivilegedUser();

// Why a process that dumps core here would leave no file in its working folder: core_pattern pipes
// to a program or names a folder, or the hard core size limit is zero. Empty when it would.
std::string WhyNoCoreLandsHere();

// The core size limit raised to its hard limit for this process and the children it starts, as
// `ulimit -c unlimited` does in a shell; the limit before comes back at the end.
class CoresAllowed {
public:
    CoresAllowed();
    ~CoresAllowed();
    CoresAllowed(const CoresAllowed&) = delete;
    CoresAllowed& operator=(const CoresAllowed&) = delete;

private:
    rlimit before {};
};

} // namespace vellora::test
