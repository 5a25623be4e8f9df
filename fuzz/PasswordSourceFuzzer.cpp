// Arbitrary bytes as a password file and as a password descriptor: both give the first line
// in code page 932, or refuse it as a usage error, and agree with each other.
#include "cli/CliFailure.h"
#include "cli/PasswordSource.h"
#include "fuzz/FuzzInput.h"
#include "texts/CodePage932.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace vellora;
using vellora::fuzz::Require;

namespace {

// The password as read, or nothing when the source was refused.
std::optional<std::string> ReadPassword(const CliOptions& options)
{
    try {
        return std::string(PasswordSource(options).Read(false).View());
    } catch (const CliFailure& failure) {
        Require(failure.exitStatus() == ExitUsage, "a refused password source is a usage error");
        return std::nullopt;
    }
}

// What the first line should give: the bytes before the first "\n" without a "\r" before it,
// converted; nothing for an empty input, a NUL or text code page 932 cannot hold.
std::optional<std::string> ExpectedPassword(std::string_view bytes)
{
    if (bytes.empty()) {
        return std::nullopt;
    }
    const std::size_t newline = bytes.find('\n');
    std::string_view line = bytes.substr(0, newline);
    if (newline != std::string_view::npos && line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (line.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    try {
        return ToCodePage932(line);
    } catch (const CodePage932Error&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("password", MFD_CLOEXEC);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0) {
        throw std::runtime_error("cannot make the password file");
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> expected = ExpectedPassword(bytes);

    CliOptions fromFile;
    fromFile.passwordFile = "/proc/self/fd/" + std::to_string(fd);
    Require(ReadPassword(fromFile) == expected, "the password file gives its first line");

    CliOptions fromDescriptor;
    fromDescriptor.passwordFd = fd;
    Require(ReadPassword(fromDescriptor) == expected, "the password descriptor gives its first line");
    close(fd);
    return 0;
}
