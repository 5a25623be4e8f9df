/*
 * Advances a 32-bit state by multiply and add, and returns bits 16 to 30 of each new state as its
 * draw.
 */
#pragma once

#include <cstdint>

namespace vellora {

// 32-bit linear congruential generator yielding 15-bit draws.
class RandomStream {
public:
    static constexpr std::uint32_t Multiplier = 214013u;
    static constexpr std::uint32_t Increment = 2531011u;

    void Seed(std::uint32_t value) { state = value; }

    std::uint32_t Next()
    {
        // Unsigned overflow wraps, which gives the reduction modulo 2^32: from state 1 the next is
        // 2745024, whose draw is 41.
        state = state * Multiplier + Increment;
        return DrawOf(state);
    }

    std::uint32_t State() const { return state; }

    static constexpr std::uint32_t DrawOf(std::uint32_t value) { return (value >> 16) & 0x7FFFu; }

private:
    std::uint32_t state = 0;
};

} // namespace vellora
