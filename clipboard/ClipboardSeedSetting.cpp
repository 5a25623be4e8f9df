#include "clipboard/ClipboardSeedSetting.h"

#include "clipboard/HexText.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Decimal, or hexadecimal after 0x, in the range of 32 bits; nothing else.
std::optional<std::uint32_t> ParseSeed(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty() || text[0] == '+' || text[0] == '-') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

} // namespace

std::string ClipboardSettingsPath()
{
    // As Qt's settings for organisation "Vellora" and application "vellora" locate their file;
    // XDG requires the configuration folder to be absolute, so a relative one is ignored.
    std::string folder = EnvironmentValue("XDG_CONFIG_HOME");
    if (folder.empty() || folder.front() != '/') {
        folder = EnvironmentValue("HOME") + "/.config";
    }
    return folder + "/Vellora/vellora.conf";
}

namespace {

// The settings file's text, or nothing unless it is a regular file of a settings file's size: a
// link to a device, a FIFO or an endless file would otherwise hold the clipboard commands up or
// take all memory. Opened without waiting, so that a FIFO is refused rather than waited on.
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

} // namespace

std::uint32_t LoadClipboardSeed()
{
    std::istringstream file(ReadSettingsText(ClipboardSettingsPath()).value_or(std::string()));
    std::string line;
    bool inClipboardGroup = false;
    std::optional<std::uint32_t> seed;
    while (std::getline(file, line)) {
        const std::string_view entry = Trimmed(line);
        if (entry.empty() || entry.front() == ';' || entry.front() == '#') {
            continue;
        }
        if (entry.front() == '[') {
            inClipboardGroup = entry == "[clipboard]";
            continue;
        }
        const auto equals = entry.find('=');
        if (inClipboardGroup && equals != std::string_view::npos && Trimmed(entry.substr(0, equals)) == "seed") {
            // A later entry overrides an earlier one.
            seed = ParseSeed(Trimmed(entry.substr(equals + 1)));
        }
    }
    return seed.value_or(ClipboardSeed);
}

} // namespace vellora
