#pragma once

#include "secrets/Secret.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vellora {

// Bech32 strings (a human-readable part, '1', 5-bit words and a six-word checksum) carrying
// bytes. The bytes go in a Secret either way, since an identity is one.
class Bech32 {
public:
    // The age format's keys have no length limit; the general rule allows 90 characters.
    static constexpr std::size_t Unlimited = std::numeric_limits<std::size_t>::max();

    struct Decoded {
        // Lowercase, whatever the case of the string.
        std::string humanPart;
        Secret data;
    };

    // The lowercase string for the bytes.
    static Secret Encode(std::string_view humanPart, std::span<const std::uint8_t> data);
    // Nothing for a string of mixed case, a bad character or checksum, or words that do not
    // make whole bytes with zero bits left over.
    static std::optional<Decoded> Decode(std::string_view text, std::size_t maxLength = Unlimited);
};

} // namespace vellora
