/*
 * Copies UTF-8 text byte by byte, putting one '?' for each control character.
 */
#include "cli/TerminalText.h"

namespace vellora {

std::string ShownOnTerminal(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // In UTF-8 these are two bytes, 0xC2 then 0x80-0x9F: C2 9B gives one '?', C2 A9 stays.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1) {
            shown += '?';
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            shown += '?';
        } else {
            shown += text[i];
        }
    }
    return shown;
}

} // namespace vellora
