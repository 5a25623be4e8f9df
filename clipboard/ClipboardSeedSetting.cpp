/*
 * Reads the clipboard seed from the settings file, strictly parsed, with the built-in seed as the
 * fallback.
 */
#include "clipboard/ClipboardSeedSetting.h"

#include "clipboard/HexText.h"
#include "clipboard/SettingsFile.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace vellora {
namespace {

// Decimal, or hexadecimal after 0x, in the range of 32 bits; nothing else.
std::optional<std::uint32_t> ParseSeed(std::string_view text)
{
    int base = 10;
    // A bare "0x" is too short for the prefix; it is read as decimal and refused at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // Tested after the prefix is removed, so "0x-1" is refused as well as "-1".
    if (text.empty() || text[0] == '+' || text[0] == '-') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // "4294967296" overflows 32 bits, and "12z" leaves a rest; both are refused.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::uint32_t LoadClipboardSeed()
{
    const std::optional<std::string> seed = SettingsFile::Read("clipboard", "seed");
    return (seed ? ParseSeed(*seed) : std::nullopt).value_or(ClipboardSeed);
}

} // namespace vellora
