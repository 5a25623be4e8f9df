#pragma once

#include "cipher/RandomStream.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vellora {

// The draw that found a block position's slot: the slot in the low half, the draw in the high half.
using SlotPick = std::uint32_t;

constexpr std::uint16_t SlotOf(SlotPick pick)
{
    return static_cast<std::uint16_t>(pick);
}

constexpr std::uint8_t MaskOf(SlotPick pick)
{
    return static_cast<std::uint8_t>(pick >> 16);
}

// The ways of finding a block's slots. Every one makes the draws of the plain rejection loop and
// finds the same slots; they differ only in the processor instructions they need.
enum class SlotEngine {
    Portable, // any processor
    Avx2, // x86-64 with AVX2
    Avx512, // x86-64 with AVX-512BW, blocks of up to Avx512MaxBlockSize bytes
};

inline constexpr std::size_t Avx512MaxBlockSize = 4096;

// Whether this processor runs the engine on blocks of `blockSize` bytes; no engine runs an empty
// block or one of more than MaxBlockSize bytes.
bool EngineRuns(SlotEngine engine, std::size_t blockSize);

// The fastest engine that runs blocks of `blockSize` bytes here.
SlotEngine FastestEngine(std::size_t blockSize);

// picks[i] becomes the draw that found the slot of block position i, for a block of picks.size()
// bytes; the stream is left just after the draw that found the last. Throws std::invalid_argument,
// before touching the stream or the picks, when the engine does not run the size here.
void FindSlots(SlotEngine engine, RandomStream& stream, std::span<SlotPick> picks);

} // namespace vellora
