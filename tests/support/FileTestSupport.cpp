/*
 * Gives tests temporary folders, files with known bytes, sockets, forked children and control of
 * the core size limit. A child's body runs after the fork and its text returns through a pipe, so
 * changes it makes to memory or privileges stay out of the test process. The unprivileged variant
 * wraps the body and passes it to the plain one, so a failure to drop privileges is reported like
 * an exception of the body itself. Folder and limit are undone by destructors.
 */
#include "tests/support/FileTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vellora::test {

TemporaryFolder::TemporaryFolder(const std::string& parent)
{
    // Under /tmp by default whatever TMPDIR says: a private temporary folder would keep out the
    // children that tests run as the user nobody.
    std::string pattern = parent + "/vellora-files-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path = pattern;
    // mkdtemp creates the folder with mode 0700, which would keep other users out.
    chmod(path.c_str(), 0755);
}

TemporaryFolder::~TemporaryFolder()
{
    // Tests may leave folders without permissions; give them back so everything can go.
    std::error_code error;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    // A folder is visited before the iterator descends into it, so the permissions added here are
    // in force when increment opens it.
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // is_directory follows symbolic links; without the second test the permissions of a folder
        // outside this one could change.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            std::filesystem::permissions(
                it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::remove_all(path, error);
}

std::vector<std::string> TemporaryFolder::Names() const
{
    return FolderNames(path);
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot read " + path);
    }
    // Stream buffer iterators pass every byte on, whereas istream_iterator would skip whitespace.
    return { std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>() };
}

std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = seed;
    for (std::uint8_t& byte : bytes) {
        // The byte comes from bits 23 to 30, as the low bits of such a generator repeat after
        // short periods. With seed 1 the first state is 1103527590 and the first byte 131. The
        // same seed gives the same bytes.
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 23);
    }
    return bytes;
}

std::string Repeated(std::string_view text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

bool Exists(const std::string& path)
{
    struct stat status { };
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    return lstat(path.c_str(), &status) == 0;
}

int BindSocket(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // A path as long as the array is refused too, which leaves room for the terminating zero.
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    path.copy(address.sun_path, path.size());
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listening >= 0 && bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(listening);
        return -1;
    }
    return listening;
}

unsigned UnprivilegedUser()
{
    const passwd* entry = getpwnam("nobody");
    return entry ? entry->pw_uid : 65534u;
}

ChildResult RunUnprivileged(const std::function<std::string()>& body)
{
    return RunInChild([&] {
        if (geteuid() == 0) {
            const passwd* entry = getpwnam("nobody");
            const gid_t group = entry ? entry->pw_gid : 65534u;
            // The order matters: once the user ID is dropped, the process may no longer change its
            // groups. Setting real, effective and saved IDs together leaves no way back to root.
            if (setgroups(0, nullptr) != 0 || setresgid(group, group, group) != 0
                || setresuid(UnprivilegedUser(), UnprivilegedUser(), UnprivilegedUser()) != 0) {
                throw std::runtime_error("cannot drop privileges");
            }
        }
        return body();
    });
}

ChildResult RunInChild(const std::function<std::string()>& body)
{
    int channel[2];
    if (pipe(channel) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string output;
        try {
            output = body();
        } catch (const std::exception& error) {
            // The exception must not leave the child's branch, or the child would go on running
            // the test program's code.
            output = std::string("threw: ") + error.what();
        }
        const char* data = output.data();
        std::size_t left = output.size();
        while (left > 0) {
            // A write to a pipe may take only part of the data, so the loop goes on from where it
            // stopped.
            const ssize_t written = write(channel[1], data, left);
            if (written <= 0) {
                break;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        // _exit skips exit handlers and the flushing of stdio buffers copied from the parent. The
        // status is 0 after an exception as well, so only the output tells the two apart.
        _exit(0);
    }
    // While the parent held its own write end open, read would never report the end of the output.
    close(channel[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t count = 0;
    // The pipe is drained before waitpid, since a child with more output than the pipe holds would
    // block and never exit.
    while ((count = read(channel[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR)) {
        if (count > 0) {
            result.output.append(buffer, static_cast<std::size_t>(count));
        }
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    result.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

std::string WhyNoCoreLandsHere()
{
    std::string pattern;
    std::getline(std::ifstream("/proc/sys/kernel/core_pattern"), pattern);
    if (pattern.starts_with('|') || pattern.starts_with('/')) {
        return "core_pattern \"" + pattern + "\" keeps cores outside the working folder";
    }
    rlimit core {};
    // Only the hard limit counts here, because a process may raise its soft limit up to it.
    if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_max == 0) {
        return "the hard core size limit is zero";
    }
    return {};
}

CoresAllowed::CoresAllowed()
{
    getrlimit(RLIMIT_CORE, &before);
    const rlimit raised { before.rlim_max, before.rlim_max };
    setrlimit(RLIMIT_CORE, &raised);
}

CoresAllowed::~CoresAllowed()
{
    setrlimit(RLIMIT_CORE, &before);
}

} // namespace vellora::test
