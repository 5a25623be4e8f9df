#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellora {

// The clipboard conversions for text as the desktop and the terminal hold it, UTF-8, through the
// code page 932 bytes that the cipher works on. A text counts up to its first NUL, as on the
// clipboard. Both raise CodePage932Error for text that code page 932 cannot represent and
// ClipboardTextTooLong for more than MaxClipboardTextBytes code page 932 or decoded bytes.
class ClipboardText {
public:
    // The hexadecimal cipher text of the text's code page 932 bytes.
    static std::string Encrypt(std::string_view text, std::string_view password, std::uint32_t seed);
    // The decrypted text, up to the first NUL that a wrong password may give; bytes that are no
    // code page 932 character become U+FFFD.
    static std::string Decrypt(std::string_view cipherText, std::string_view password, std::uint32_t seed);
};

} // namespace vellora
