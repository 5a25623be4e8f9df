/*
 * Permutes a block and masks its bytes from a random stream, and reverses that. Both directions
 * walk the same visit order, so unscrambling needs a stream in the state scrambling started from.
 * Input and output must not overlap, as bytes are written before all input is read.
 */
#include "tests/support/ReferenceScrambler.h"

#include "cipher/BlockScrambler.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace vellora {
namespace {

// Visits the slots in draw order and hands each (index, slot, mask) to apply.
template <typename Apply> void VisitSlots(RandomStream& stream, std::size_t n, Apply apply)
{
    assert(n >= 1 && n <= MaxBlockSize);
    std::array<bool, MaxBlockSize> taken;
    std::fill_n(taken.begin(), n, false);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t draw = 0;
        std::size_t slot = 0;
        do {
            draw = stream.Next();
            // One draw gives slot and mask: with n = 5, draw 263 gives slot 3 and mask 7. Draws
            // that hit a taken slot are used up too.
            slot = draw % n;
        } while (taken[slot]);
        taken[slot] = true;
        apply(i, slot, static_cast<std::uint8_t>(draw & 0xFF));
    }
}

} // namespace

void ReferenceScrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    VisitSlots(stream, input.size(),
        [&](std::size_t i, std::size_t slot, std::uint8_t mask) { output[slot] = input[i] ^ mask; });
}

void ReferenceUnscrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    VisitSlots(stream, input.size(),
        [&](std::size_t i, std::size_t slot, std::uint8_t mask) { output[i] = input[slot] ^ mask; });
}

} // namespace vellora
