#include "cipher/BlockScrambler.h"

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
    void Advance()
    {
        constexpr StepMap chunkStep = StepMap::Of(ChunkDraws);
        constexpr std::uint16_t ml = Low(chunkStep.multiplier);
        constexpr std::uint16_t mh = High(chunkStep.multiplier);
        constexpr std::uint16_t cl = Low(chunkStep.increment);
        constexpr std::uint16_t ch = High(chunkStep.increment);
        for (std::size_t t = 0; t < ChunkDraws; ++t) {
            const std::uint16_t l = low[t];
            const auto lowSum = static_cast<std::uint16_t>(l * ml + cl);
            const std::uint16_t carry = lowSum < cl;
            const auto lowProductHigh = static_cast<std::uint16_t>((std::uint32_t { l } * ml) >> 16);
            const auto highSum = static_cast<std::uint16_t>(lowProductHigh + l * mh + high[t] * ml + ch + carry);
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

// draw mod n for 15-bit draws, without a division. For a power of two it is a mask; otherwise
// floor(draw / n) = (draw * m) >> (15 + l) with l = ceil(log2 n) and m = ceil(2^(15 + l) / n),
// which is exact for every draw below 2^15 and keeps m and all products within 16 and 32 bits.
class SlotRule {
public:
    explicit SlotRule(std::uint32_t n)
        : size(static_cast<std::uint16_t>(n))
        , powerOfTwo(std::has_single_bit(n))
    {
        if (!powerOfTwo) {
            const auto l = static_cast<unsigned>(std::bit_width(n));
            multiplier = static_cast<std::uint16_t>(((std::uint32_t { 1 } << (15 + l)) + n - 1) / n);
            shift = static_cast<std::uint16_t>(l - 1);
        }
    }

    // The slot of each draw, from the high halves of their states.
    void Fill(const ChunkWords& highs, ChunkWords& slots) const
    {
        if (powerOfTwo) {
            const auto mask = static_cast<std::uint16_t>(size - 1);
            for (std::size_t t = 0; t < ChunkDraws; ++t) {
                slots[t] = highs[t] & mask;
            }
            return;
        }
        for (std::size_t t = 0; t < ChunkDraws; ++t) {
            const auto draw = static_cast<std::uint16_t>(highs[t] & 0x7FFF);
            const auto productHigh = static_cast<std::uint16_t>((std::uint32_t { draw } * multiplier) >> 16);
            const auto quotient = static_cast<std::uint16_t>(productHigh >> shift);
            slots[t] = static_cast<std::uint16_t>(draw - quotient * size);
        }
    }

private:
    std::uint16_t size;
    bool powerOfTwo;
    std::uint16_t multiplier = 0;
    std::uint16_t shift = 0;
};

// A draw's slot in the low half, the draw in the high half.
using Pick = std::uint32_t;

constexpr std::uint16_t SlotOf(Pick pick)
{
    return static_cast<std::uint16_t>(pick);
}
constexpr std::uint8_t MaskOf(Pick pick)
{
    return static_cast<std::uint8_t>(pick >> 16);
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
        , rule(static_cast<std::uint32_t>(n))
    {
        assert(n >= 1 && n <= MaxBlockSize);
        std::fill_n(free.begin(), n, std::uint8_t { 1 });
    }

    // place(i, pick) is called for every draw taken: it must leave block position i to the pick
    // of the last call for i.
    template <typename Place> void Run(RandomStream& stream, Place place)
    {
        // Kept in locals: the byte stores of the loop could otherwise be taken to change members,
        // which would then be read back from memory at every draw.
        const std::size_t n = size;
        const std::size_t sparse = n / SparseShare;
        std::size_t count = 0;
        DrawLanes lanes(stream.State());
        for (;;) {
            rule.Fill(lanes.Highs(), slots);
            if (n - count > sparse + ChunkDraws) {
                // This chunk cannot find the last slot.
                std::array<Pick, ChunkDraws> picks;
                for (std::size_t t = 0; t < ChunkDraws; ++t) {
                    picks[t] = PickOf(lanes, t);
                }
                for (std::size_t group = 0; group < ChunkDraws; group += GroupDraws) {
                    TakeAll(picks, group, count, place, Group {});
                }
            } else {
                const bool dense = n - count > sparse;
                for (std::size_t group = 0; group < ChunkDraws; group += GroupDraws) {
                    std::size_t last = 0;
                    if ((dense || AnyFree(group, Group {}))
                        && TakeUntilLast(lanes, group, count, last, place, Group {})) {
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

    Pick PickOf(const DrawLanes& lanes, std::size_t draw) const
    {
        return std::uint32_t { lanes.Highs()[draw] } << 16 | slots[draw];
    }

    // Takes one draw whatever it finds: its pick goes to the next block position, which moves on
    // only if the slot was free.
    template <typename Place> void Take(Pick pick, std::size_t& count, Place& place)
    {
        const std::uint8_t isFree = free[SlotOf(pick)];
        free[SlotOf(pick)] = 0;
        place(count, pick);
        count += isFree;
    }

    template <typename Place, std::size_t... t>
    void TakeAll(const std::array<Pick, ChunkDraws>& picks, std::size_t group, std::size_t& count, Place& place,
        std::index_sequence<t...>)
    {
        (Take(picks[group + t], count, place), ...);
    }

    // Takes the draws of a group in order until one finds the last slot, which `last` then names.
    template <typename Place, std::size_t... t>
    bool TakeUntilLast(const DrawLanes& lanes, std::size_t group, std::size_t& count, std::size_t& last, Place& place,
        std::index_sequence<t...>)
    {
        const std::size_t n = size;
        return ((Take(PickOf(lanes, group + t), count, place), count == n && (last = group + t, true)) || ...);
    }

    template <std::size_t... t> bool AnyFree(std::size_t group, std::index_sequence<t...>) const
    {
        return (free[slots[group + t]] | ...) != 0;
    }

    std::size_t size;
    SlotRule rule;
    ChunkWords slots;
    std::array<std::uint8_t, MaxBlockSize> free;
};

} // namespace

void ScrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    std::array<Pick, MaxBlockSize> found;
    SlotFinder(input.size()).Run(stream, [&found](std::size_t i, Pick pick) { found[i] = pick; });
    for (std::size_t i = 0; i < input.size(); ++i) {
        output[SlotOf(found[i])] = input[i] ^ MaskOf(found[i]);
    }
}

void UnscrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    // Plain pointers: a byte store through a span could otherwise be taken to change the span.
    SlotFinder(input.size()).Run(stream, [in = input.data(), out = output.data()](std::size_t i, Pick pick) {
        out[i] = in[SlotOf(pick)] ^ MaskOf(pick);
    });
}

} // namespace vellora
