/*
 * Loads the two clipboard clearing settings and saves the switch. Each entry is read and parsed on
 * its own, so an unreadable one falls back to its default without affecting the other.
 */
#include "clipboard/ClipboardClearSetting.h"

#include "clipboard/SettingsFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace vellora {
namespace {

constexpr std::string_view Group = "clipboard";
constexpr std::string_view EnabledKey = "clear";
constexpr std::string_view SecondsKey = "clear-seconds";

// Only the first text is lowered, so the second must already be in lower case: "TRUE" matches
// "true", but nothing matches "True".
bool SameLetters(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == y; });
}

// The words Qt's settings and people write for a truth value, in any case.
std::optional<bool> ParseTruth(std::string_view text)
{
    constexpr std::array<std::string_view, 4> yes { "true", "1", "yes", "on" };
    constexpr std::array<std::string_view, 4> no { "false", "0", "no", "off" };
    const auto named = [text](std::string_view word) { return SameLetters(text, word); };
    if (std::any_of(yes.begin(), yes.end(), named)) {
        return true;
    }
    if (std::any_of(no.begin(), no.end(), named)) {
        return false;
    }
    // Neither list has the word; the caller decides what that means.
    return std::nullopt;
}

std::optional<int> ParseSeconds(std::string_view text)
{
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be a number from 1 to 3600: "10s" stops before the end, and "0" and
    // "3601" are out of range. from_chars skips no blanks and takes no plus sign.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 1
        || seconds > ClipboardClearSetting::LongestSeconds) {
        return std::nullopt;
    }
    return seconds;
}

} // namespace

ClipboardClearSetting ClipboardClearSetting::Load()
{
    ClipboardClearSetting setting;
    if (const std::optional<std::string> enabled = SettingsFile::Read(Group, EnabledKey)) {
        // A present but unreadable value turns clearing off, just as a missing one leaves it off.
        setting.enabled = ParseTruth(*enabled).value_or(false);
    }
    if (const std::optional<std::string> seconds = SettingsFile::Read(Group, SecondsKey)) {
        setting.seconds = ParseSeconds(*seconds).value_or(DefaultSeconds);
    }
    return setting;
}

int ClipboardClearSetting::SaveEnabled(bool enabled)
{
    return SettingsFile::Write(Group, EnabledKey, enabled ? "true" : "false");
}

} // namespace vellora
