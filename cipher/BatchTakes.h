#pragma once

#include "cipher/SlotEngine.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vellora {

// Hides a value from the optimiser, which would otherwise run the vector engines' take loops
// through the stack: it would read the slots back out of the vector registers one by one and
// gather the bits in memory, both far slower than plain loads and register operations.
template <typename Value> void Opaque(Value& value)
{
    asm("" : "+r"(value));
}

// Marks the slot taken in a map of one byte per slot, 1 for free; 1 if it was free.
template <std::size_t Slots> std::uint8_t TakeByte(std::array<std::uint8_t, Slots>& freeBytes, std::uint16_t slot)
{
    const std::uint8_t wasFree = freeBytes[slot];
    freeBytes[slot] = 0;
    return wasFree;
}

// Takes the 32 draws whose picks lie at `picks`, in order, without a branch, and returns bit t set
// if draw t found its slot free. Each draw marks its slot taken as it is looked at, so that a later
// draw on the same slot finds it taken; the bits are gathered in two sets to halve the chain of ORs.
template <std::size_t Slots> std::uint32_t TakeBatch(std::array<std::uint8_t, Slots>& freeBytes, const SlotPick* picks)
{
    Opaque(picks);
    std::uint32_t even = 0;
    std::uint32_t odd = 0;
#pragma GCC unroll 16
    for (std::size_t t = 0; t < 32; t += 2) {
        even |= std::uint32_t { TakeByte(freeBytes, SlotOf(picks[t])) } << t;
        Opaque(even);
        odd |= std::uint32_t { TakeByte(freeBytes, SlotOf(picks[t + 1])) } << (t + 1);
        Opaque(odd);
    }
    return even | odd;
}

} // namespace vellora
