#pragma once

#include "cipher/RandomStream.h"

#include <cstdint>
#include <span>

namespace vellora {

// The scrambler in its plainest form, one draw and one division at a time: what the fast engine
// must match byte for byte and draw for draw.
void ReferenceScrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
void ReferenceUnscrambleBlock(
    RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

} // namespace vellora
