#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

// The standard base64 alphabet, canonical only: the header's unpadded form and the armor's
// padded one. A text with a padding character out of place, bits left over that are not zero,
// or a character outside the alphabet decodes to nothing, so that one file has one encoding.
class Base64 {
public:
    enum class Padding { None, Required };

    static std::string Encode(std::span<const std::uint8_t> bytes, Padding padding);
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text, Padding padding);
    static bool InAlphabet(char character);
    // The length of the encoding of count bytes.
    static std::size_t EncodedLength(std::size_t count, Padding padding);
};

} // namespace vellora
