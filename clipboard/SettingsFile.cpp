#include "clipboard/SettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vellora {
namespace {

std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The settings file's text, or nothing unless it is a regular file of a settings file's size: a
// link to a device, a FIFO or an endless file would otherwise hold the commands up or take all
// memory. Opened without waiting, so that a FIFO is refused rather than waited on.
std::optional<std::string> ReadSettingsText(const std::string& path)
{
    constexpr std::size_t MaxSettingsSize = 64 * 1024;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    struct stat status { };
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // One byte more than allowed tells a file that is too long, even one that grows meanwhile.
        std::string bytes(MaxSettingsSize + 1, '\0');
        std::size_t got = 0;
        ssize_t count = 0;
        while (got < bytes.size()
            && ((count = read(fd, bytes.data() + got, bytes.size() - got)) > 0 || (count < 0 && errno == EINTR))) {
            got += count > 0 ? static_cast<std::size_t>(count) : 0;
        }
        if (count >= 0 && got <= MaxSettingsSize) {
            bytes.resize(got);
            text = std::move(bytes);
        }
    }
    close(fd);
    return text;
}

// One line of the file as the reader sees it.
struct Entry {
    std::string_view group; // set on a group's head line only
    std::string_view key; // set on a "key=value" line only
    std::string_view value;
};

Entry Parse(std::string_view line)
{
    const std::string_view entry = Trimmed(line);
    if (entry.empty() || entry.front() == ';' || entry.front() == '#') {
        return {};
    }
    if (entry.front() == '[') {
        return { entry, {}, {} };
    }
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    return { {}, Trimmed(entry.substr(0, equals)), Trimmed(entry.substr(equals + 1)) };
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream file(text);
    for (std::string line; std::getline(file, line);) {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string Head(std::string_view group)
{
    return "[" + std::string(group) + "]";
}

// The text with the key's entries in the group set to the value, or one added at the group's end.
std::string WithValue(const std::string& text, std::string_view group, std::string_view key, std::string_view value)
{
    const std::string head = Head(group);
    const std::string entry = std::string(key) + "=" + std::string(value);
    std::vector<std::string> lines = Lines(text);
    bool inGroup = false;
    bool set = false;
    std::optional<std::size_t> groupEnd; // after the group's last entry
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Entry parsed = Parse(lines[i]);
        if (!parsed.group.empty()) {
            inGroup = parsed.group == head;
            if (inGroup && !groupEnd) {
                groupEnd = i + 1;
            }
        } else if (inGroup && !parsed.key.empty()) {
            groupEnd = i + 1;
            if (parsed.key == key) {
                lines[i] = entry;
                set = true;
            }
        }
    }
    if (!set && groupEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*groupEnd), entry);
    } else if (!set) {
        if (!lines.empty() && !Trimmed(lines.back()).empty()) {
            lines.emplace_back();
        }
        lines.push_back(head);
        lines.push_back(entry);
    }
    std::string written;
    for (const std::string& line : lines) {
        written.append(line).push_back('\n');
    }
    return written;
}

int WriteWhole(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno != EINTR) {
            return errno;
        }
        done += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    return fsync(fd) == 0 ? 0 : errno;
}

} // namespace

std::string SettingsFilePath()
{
    // As Qt's settings for organisation "Vellora" and application "vellora" locate their file;
    // XDG requires the configuration folder to be absolute, so a relative one is ignored.
    std::string folder = EnvironmentValue("XDG_CONFIG_HOME");
    if (folder.empty() || folder.front() != '/') {
        folder = EnvironmentValue("HOME") + "/.config";
    }
    return folder + "/Vellora/vellora.conf";
}

std::optional<std::string> SettingsFile::Read(std::string_view group, std::string_view key)
{
    const std::string head = Head(group);
    bool inGroup = false;
    std::optional<std::string> value;
    for (const std::string& line : Lines(ReadSettingsText(SettingsFilePath()).value_or(std::string()))) {
        const Entry entry = Parse(line);
        if (!entry.group.empty()) {
            inGroup = entry.group == head;
        } else if (inGroup && entry.key == key) {
            // A later entry overrides an earlier one.
            value = std::string(entry.value);
        }
    }
    return value;
}

int SettingsFile::Write(std::string_view group, std::string_view key, std::string_view value)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = fs::weakly_canonical(SettingsFilePath(), error);
    if (error) {
        return error.value();
    }
    struct stat status { };
    const bool exists = stat(path.c_str(), &status) == 0;
    std::string text;
    if (exists) {
        // What cannot be read as a settings file is not replaced by one.
        std::optional<std::string> old = ReadSettingsText(path);
        if (!old) {
            return S_ISREG(status.st_mode) ? EFBIG : EINVAL;
        }
        text = std::move(*old);
    } else {
        fs::create_directories(path.parent_path(), error);
        if (error) {
            return error.value();
        }
    }

    std::string temporary = path.string() + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int failure = WriteWhole(fd, WithValue(text, group, key, value));
    if (failure == 0 && exists && fchmod(fd, status.st_mode & 07777) != 0) {
        failure = errno;
    }
    if (close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        unlink(temporary.c_str());
    }
    return failure;
}

} // namespace vellora
