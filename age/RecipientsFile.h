#pragma once

#include "age/X25519Recipient.h"

#include <string_view>
#include <vector>

namespace vellora {

// The recipients of a recipients file: one "age1…" key a line, with comments and blank lines.
class RecipientsFile {
public:
    // Raises AgeError InvalidKey with the line number of a line that is no X25519 recipient, and
    // without one for a file that holds no recipient.
    static std::vector<X25519Recipient> Parse(std::string_view text);
};

} // namespace vellora
