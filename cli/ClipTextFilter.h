#pragma once

#include "secrets/Secret.h"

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
    // An armored age text is opened with the password as typed, as the window's clipboard
    // decryption opens it, and a hex text with it in code page 932. Raises CliFailure with
    // ExitFailure for an age text that cannot be opened, and PasswordSource's for a password that
    // code page 932 cannot hold.
    static std::string Decrypt(std::string_view cipherText, const Secret& typedPassword, std::uint32_t seed);
};

} // namespace vellora
