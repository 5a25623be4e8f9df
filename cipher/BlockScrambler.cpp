#include "cipher/BlockScrambler.h"

#include "cipher/StepMap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <utility>

namespace vellora {
namespace {

// A slot is found by the first draw that falls on it, so a block's draws can be made ahead and
// tested against the map of free slots without waiting for one another. They are made in Lanes
// independent chains of the generator, each Lanes steps at a time, and tested 64 at a time, one
// bit per draw; only the few draws that found a free slot are looked at one by one.
constexpr std::size_t Lanes = 8;
constexpr std::size_t GroupDraws = 64;
constexpr StepMap LaneStride = StepMap::Of(Lanes);

// GroupSteps[r] leads from a lane's first state in a group to its state r rounds later.
constexpr auto GroupSteps = [] {
    std::array<StepMap, GroupDraws / Lanes> steps;
    for (std::size_t round = 0; round < steps.size(); ++round) {
        steps[round] = StepMap::Of(round * Lanes);
    }
    return steps;
}();

// The slot of the draw that a generator state gives, for a block whose size is a power of two.
class MaskedSlots {
public:
    explicit MaskedSlots(std::uint32_t n)
        : mask(n - 1)
    {
    }

    std::uint32_t operator()(std::uint32_t state) const { return (state >> 16) & mask; }

private:
    std::uint32_t mask;
};

// The same for any other size, without a division: with reciprocal = floor(2^32 / n) + 1, the
// top half of (draw * reciprocal mod 2^32) * n is draw mod n, exactly for 15-bit draws and sizes
// below 2^16.
class DividedSlots {
public:
    explicit DividedSlots(std::uint32_t n)
        : size(n)
        , reciprocal(static_cast<std::uint32_t>((std::uint64_t { 1 } << 32) / n + 1))
    {
    }

    std::uint32_t operator()(std::uint32_t state) const
    {
        const std::uint32_t fraction = RandomStream::DrawOf(state) * reciprocal;
        return static_cast<std::uint32_t>((std::uint64_t { fraction } * size) >> 32);
    }

private:
    std::uint32_t size;
    std::uint32_t reciprocal;
};

// Finds the slots of block positions 0..n-1 exactly as the plain rejection loop does, hands each
// (position, slot, mask) to apply, and leaves the stream just after the draw that found the last.
template <typename SlotOf, typename Apply>
void VisitSlotsWith(RandomStream& stream, std::size_t n, SlotOf slotOf, Apply apply)
{
    std::array<std::uint32_t, Lanes> lanes;
    std::uint32_t state = stream.State();
    for (std::uint32_t& lane : lanes) {
        state = StepMap::Of(1).Apply(state);
        lane = state;
    }

    std::array<std::uint8_t, MaxBlockSize> free;
    std::fill_n(free.begin(), n, std::uint8_t { 1 });
    std::size_t found = 0;
    for (;;) {
        const std::array<std::uint32_t, Lanes> groupStart = lanes;
        // The group's first draw ends up in the top bit.
        std::uint64_t candidates = 0;
        for (std::size_t round = 0; round < GroupDraws / Lanes; ++round) {
            [&]<std::size_t... lane>(std::index_sequence<lane...>)
            {
                ((candidates = candidates * 2 + free[slotOf(lanes[lane])], lanes[lane] = LaneStride.Apply(lanes[lane])),
                    ...);
            }
            (std::make_index_sequence<Lanes>());
        }
        while (candidates != 0) {
            const auto draw = static_cast<std::size_t>(std::countl_zero(candidates));
            candidates &= ~(std::uint64_t { 1 } << (GroupDraws - 1 - draw));
            // An earlier draw of the same group may have taken the slot since the test.
            const std::uint32_t drawState = GroupSteps[draw / Lanes].Apply(groupStart[draw % Lanes]);
            const std::uint32_t slot = slotOf(drawState);
            if (free[slot] != 0) {
                free[slot] = 0;
                apply(found, slot, static_cast<std::uint8_t>(RandomStream::DrawOf(drawState)));
                if (++found == n) {
                    stream.Seed(drawState);
                    return;
                }
            }
        }
    }
}

template <typename Apply> void VisitSlots(RandomStream& stream, std::size_t n, Apply apply)
{
    assert(n >= 1 && n <= MaxBlockSize);
    const auto size = static_cast<std::uint32_t>(n);
    if (std::has_single_bit(size)) {
        VisitSlotsWith(stream, n, MaskedSlots(size), apply);
    } else {
        VisitSlotsWith(stream, n, DividedSlots(size), apply);
    }
}

} // namespace

void ScrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    VisitSlots(stream, input.size(),
        [&](std::size_t i, std::size_t slot, std::uint8_t mask) { output[slot] = input[i] ^ mask; });
}

void UnscrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    VisitSlots(stream, input.size(),
        [&](std::size_t i, std::size_t slot, std::uint8_t mask) { output[i] = input[slot] ^ mask; });
}

} // namespace vellora
