#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellora {

// The default start value of the clipboard's password fold; a setting may override it.
inline constexpr std::uint32_t ClipboardSeed = 0x7A3C5E19u;

// The most bytes one clipboard conversion takes: the whole text is one engine block.
inline constexpr std::size_t MaxClipboardTextBytes = 32768;

// A text longer than MaxClipboardTextBytes, either plain or decoded. what() is the Japanese
// message shown to the user.
class ClipboardTextTooLong : public std::length_error {
public:
    ClipboardTextTooLong();
};

// Capital hexadecimal, CR LF after every 32nd byte.
std::string EncodeHexText(std::string_view bytes);
// Skips everything but 0-9 and A-F before each pair; the byte after the text counts as NUL.
std::string DecodeHexText(std::string_view text);

// The whole text is scrambled as one block after folding the password from seed. Both raise
// ClipboardTextTooLong for more than MaxClipboardTextBytes plain or decoded bytes; neither tells
// a wrong password, which decrypts to garbage of the same length.
std::string EncryptClipboardText(std::string_view plain, std::string_view password, std::uint32_t seed = ClipboardSeed);
std::string DecryptClipboardText(std::string_view text, std::string_view password, std::uint32_t seed = ClipboardSeed);

} // namespace vellora
