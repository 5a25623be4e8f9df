#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellora {

// The clipboard conversions of ClipboardText for the terminal, where the text comes and goes as
// UTF-8 on the standard streams. Raises CliFailure with ExitFailure for a text that cannot be
// converted.
class ClipTextFilter {
public:
    static std::string Encrypt(std::string_view text, std::string_view password, std::uint32_t seed);
    static std::string Decrypt(std::string_view cipherText, std::string_view password, std::uint32_t seed);
};

} // namespace vellora
