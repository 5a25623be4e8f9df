#include "cipher/PortableSlotFinder.h"

#include "cipher/BlockScrambler.h"
#include "cipher/SlotDivisor.h"
#include "cipher/StepMap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <utility>

namespace vellora {
namespace {

// A block's draws do not depend on which of them find free slots, so they are made a chunk at a
// time in ChunkDraws lanes, lane t holding the generator state of the chunk's draw t. Every lane
// takes the same ChunkDraws steps to the next chunk, with no chain between lanes, so the compiler
// runs them on vector registers. Each state is kept as two 16-bit halves, as vector units multiply
// 16-bit numbers far faster than 32-bit ones.
constexpr std::size_t ChunkDraws = 128;
using ChunkWords = std::array<std::uint16_t, ChunkDraws>;

constexpr std::uint16_t Low(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value);
}
constexpr std::uint16_t High(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value >> 16);
}

class DrawLanes {
public:
    // Lane t gets the state t + 1 steps after `state`, the state of the first draw after it.
    explicit DrawLanes(std::uint32_t state)
    {
        StepMap step;
        for (std::size_t t = 0; t < ChunkDraws; ++t) {
            step = StepMap::Of(1).After(step);
            const std::uint32_t laneState = step.Apply(state);
            low[t] = Low(laneState);
            high[t] = High(laneState);
        }
    }

    // state * m + c (mod 2^32) in halves: the low half of l * ml + cl, and for the high half the
    // carry of that sum, the high half of l * ml and the low halves of l * mh and h * ml.
    // The halves are widened to unsigned 32 bits before any arithmetic: left to promote to int,
    // their products overflow it, which is undefined. Only the low 16 bits of each sum are kept,
    // so the compiler still multiplies in 16-bit lanes.
    void Advance()
    {
        constexpr StepMap chunkStep = StepMap::Of(ChunkDraws);
        constexpr std::uint32_t ml = Low(chunkStep.multiplier);
        constexpr std::uint32_t mh = High(chunkStep.multiplier);
        constexpr std::uint32_t cl = Low(chunkStep.increment);
        constexpr std::uint32_t ch = High(chunkStep.increment);
        for (std::size_t t = 0; t < ChunkDraws; ++t) {
            const std::uint32_t l = low[t];
            const std::uint32_t h = high[t];
            const auto lowSum = static_cast<std::uint16_t>(l * ml + cl);
            const std::uint32_t carry = lowSum < cl;
            const std::uint32_t lowProductHigh = (l * ml) >> 16;
            const auto highSum = static_cast<std::uint16_t>(lowProductHigh + l * mh + h * ml + ch + carry);
            low[t] = lowSum;
            high[t] = highSum;
        }
    }

    std::uint32_t State(std::size_t t) const { return std::uint32_t { high[t] } << 16 | low[t]; }

    // The high halves of the states, whose low 15 bits are the draws.
    const ChunkWords& Highs() const { return high; }

private:
    ChunkWords low;
    ChunkWords high;
};

// The slot of each draw, from the high halves of their states.
void FillSlots(const SlotDivisor& divisor, const ChunkWords& highs, ChunkWords& slots)
{
    if (divisor.powerOfTwo) {
        const auto mask = static_cast<std::uint16_t>(divisor.size - 1);
        for (std::size_t t = 0; t < ChunkDraws; ++t) {
            slots[t] = highs[t] & mask;
        }
        return;
    }
    for (std::size_t t = 0; t < ChunkDraws; ++t) {
        const auto draw = static_cast<std::uint16_t>(highs[t] & 0x7FFF);
        slots[t] = static_cast<std::uint16_t>(draw - divisor.Quotient(draw) * divisor.size);
    }
}

// Finds the slots of block positions 0..n-1 exactly as the plain rejection loop does, and leaves
// the stream just after the draw that found the last.
//
// Most draws fall on taken slots, and whether one does is as good as random while many are free.
// A branch on it would be foretold wrongly over and over, so each draw is taken without one: its
// pick is written at the next position in any case, and the position moves on only if the slot
// was free. Once few are free, a small group of draws is first checked all together, and only the
// rare groups with a free slot among them are taken.
class SlotFinder {
public:
    explicit SlotFinder(std::size_t n)
        : size(n)
        , divisor(static_cast<std::uint32_t>(n))
    {
        assert(n >= 1 && n <= MaxBlockSize);
        std::fill_n(free.begin(), n, std::uint8_t { 1 });
    }

    // found[i] becomes the pick of block position i.
    void Run(RandomStream& stream, SlotPick* found)
    {
        // Kept in locals: the byte stores of the loop could otherwise be taken to change members,
        // which would then be read back from memory at every draw.
        const std::size_t n = size;
        const std::size_t sparse = n / SparseShare;
        std::size_t count = 0;
        DrawLanes lanes(stream.State());
        for (;;) {
            FillSlots(divisor, lanes.Highs(), slots);
            if (n - count > sparse + ChunkDraws) {
                // This chunk cannot find the last slot.
                std::array<SlotPick, ChunkDraws> picks;
                for (std::size_t t = 0; t < ChunkDraws; ++t) {
                    picks[t] = PickOf(lanes, t);
                }
                for (std::size_t group = 0; group < ChunkDraws; group += GroupDraws) {
                    TakeAll(picks, group, count, found, Group {});
                }
            } else {
                const bool dense = n - count > sparse;
                for (std::size_t group = 0; group < ChunkDraws; group += GroupDraws) {
                    std::size_t last = 0;
                    if ((dense || AnyFree(group, Group {}))
                        && TakeUntilLast(lanes, group, count, last, found, Group {})) {
                        stream.Seed(lanes.State(last));
                        return;
                    }
                }
            }
            lanes.Advance();
        }
    }

private:
    // The scan checks groups once at most this share of the slots is free.
    static constexpr std::size_t SparseShare = 32;
    static constexpr std::size_t GroupDraws = 4;
    using Group = std::make_index_sequence<GroupDraws>;

    SlotPick PickOf(const DrawLanes& lanes, std::size_t draw) const
    {
        return std::uint32_t { lanes.Highs()[draw] } << 16 | slots[draw];
    }

    // Takes one draw whatever it finds: its pick goes to the next block position, which moves on
    // only if the slot was free.
    void Take(SlotPick pick, std::size_t& count, SlotPick* found)
    {
        const std::uint8_t isFree = free[SlotOf(pick)];
        free[SlotOf(pick)] = 0;
        found[count] = pick;
        count += isFree;
    }

    template <std::size_t... t>
    void TakeAll(const std::array<SlotPick, ChunkDraws>& picks, std::size_t group, std::size_t& count, SlotPick* found,
        std::index_sequence<t...>)
    {
        (Take(picks[group + t], count, found), ...);
    }

    // Takes the draws of a group in order until one finds the last slot, which `last` then names.
    template <std::size_t... t>
    bool TakeUntilLast(const DrawLanes& lanes, std::size_t group, std::size_t& count, std::size_t& last,
        SlotPick* found, std::index_sequence<t...>)
    {
        const std::size_t n = size;
        return ((Take(PickOf(lanes, group + t), count, found), count == n && (last = group + t, true)) || ...);
    }

    template <std::size_t... t> bool AnyFree(std::size_t group, std::index_sequence<t...>) const
    {
        return (free[slots[group + t]] | ...) != 0;
    }

    std::size_t size;
    SlotDivisor divisor;
    ChunkWords slots;
    std::array<std::uint8_t, MaxBlockSize> free;
};

} // namespace

void FindSlotsPortable(RandomStream& stream, std::span<SlotPick> picks)
{
    SlotFinder(picks.size()).Run(stream, picks.data());
}

} // namespace vellora
