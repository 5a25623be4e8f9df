#pragma once

#include "secrets/Secret.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellora {

// Text that code page 932 cannot represent. what() is the Japanese message shown to the user.
class CodePage932Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts UTF-8 text to code page 932 bytes; raises CodePage932Error for text it cannot hold.
std::string ToCodePage932(std::string_view utf8);
// The same for a password: the bytes stay in guarded memory, and what they passed through is wiped.
Secret ToCodePage932(const Secret& utf8);
// The number of bytes that ToCodePage932 gives, counted without keeping them or leaving them
// anywhere; raises CodePage932Error as it does.
std::size_t CodePage932Length(std::string_view utf8);

// Converts code page 932 bytes to UTF-8; bytes that are no character become U+FFFD.
std::string FromCodePage932(std::string_view bytes);

} // namespace vellora
