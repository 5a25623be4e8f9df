#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellora {

// The clipboard conversions for text that comes and goes as UTF-8: the text is taken up to its
// first NUL, as the clipboard holds it, and converted to and from code page 932. Raises
// CliFailure with ExitFailure for a text that cannot be converted.
class ClipTextFilter {
public:
    static std::string Encrypt(std::string_view text, std::string_view password, std::uint32_t seed);
    static std::string Decrypt(std::string_view cipherText, std::string_view password, std::uint32_t seed);
};

} // namespace vellora
