#pragma once

#include "cipher/RandomStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vellora {

// Two printable letters that every encrypted file's check bytes hide.
inline constexpr std::array<std::uint8_t, 2> CheckConstant { 'V', 'L' };

// The 6-byte head of an encrypted file: the header seed (little-endian) and two check bytes.
struct CipherFileHeader {
    static constexpr std::size_t Size = 6;

    std::uint32_t headerSeed = 0;
    std::array<std::uint8_t, 2> checkBytes {};

    // Writer side: seeds from the seconds of the local time (0 to 59), folds the password and
    // draws the check; the stream is then ready for the first block.
    static CipherFileHeader Create(RandomStream& stream, std::string_view password, int localSeconds);

    // Reader side: folds the password from the stored seed and tests the check bytes; the stream
    // is then ready for the first block.
    bool Check(RandomStream& stream, std::string_view password) const;

    std::array<std::uint8_t, Size> Serialize() const;
    static CipherFileHeader Parse(std::span<const std::uint8_t, Size> bytes);
};

} // namespace vellora
