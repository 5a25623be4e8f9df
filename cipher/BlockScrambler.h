#pragma once

#include "cipher/RandomStream.h"
#include "cipher/SlotEngine.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vellora {

inline constexpr std::size_t MaxBlockSize = 32768;

// Permutes the byte positions of a block and masks every byte with the low byte of a draw, with
// the engine that VELLORA_ENGINE forces, else the fastest that runs here. The block holds 1 to
// MaxBlockSize bytes; input and output are separate buffers of equal size. Throws
// std::invalid_argument, with output untouched, for other sizes and for buffers that overlap.
void ScrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

// Makes the same draws as ScrambleBlock and restores the block it received.
void UnscrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

// The same with a chosen engine, for tests and measurements; it also throws std::invalid_argument
// when the engine does not run the block's size here.
void ScrambleBlockWith(
    SlotEngine engine, RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
void UnscrambleBlockWith(
    SlotEngine engine, RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

} // namespace vellora
