#pragma once

#include <bit>
#include <cstdint>

namespace vellora {

// draw mod n for 15-bit draws, without a division. For a power of two it is a mask; otherwise
// floor(draw / n) = (draw * multiplier) >> (16 + shift), with l = ceil(log2 n),
// multiplier = ceil(2^(15 + l) / n) and shift = l - 1, which is exact for every draw below 2^15
// and keeps the multiplier within 16 bits and the product within 32.
struct SlotDivisor {
    explicit SlotDivisor(std::uint32_t n)
        : size(static_cast<std::uint16_t>(n))
        , powerOfTwo(std::has_single_bit(n))
    {
        if (!powerOfTwo) {
            const auto l = static_cast<unsigned>(std::bit_width(n));
            multiplier = static_cast<std::uint16_t>(((std::uint32_t { 1 } << (15 + l)) + n - 1) / n);
            shift = static_cast<std::uint16_t>(l - 1);
        }
    }

    // floor(draw / size) by the multiplication, for a size that is not a power of two: what the
    // engines compute in 16-bit lanes (the high half of the product, then the shift).
    constexpr std::uint16_t Quotient(std::uint16_t draw) const
    {
        return static_cast<std::uint16_t>(((std::uint32_t { draw } * multiplier) >> 16) >> shift);
    }

    // draw mod size, for a 15-bit draw.
    constexpr std::uint16_t Remainder(std::uint16_t draw) const
    {
        return powerOfTwo ? static_cast<std::uint16_t>(draw & (size - 1))
                          : static_cast<std::uint16_t>(draw - Quotient(draw) * size);
    }

    std::uint16_t size;
    bool powerOfTwo;
    std::uint16_t multiplier = 0;
    std::uint16_t shift = 0;
};

} // namespace vellora
