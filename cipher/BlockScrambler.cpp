#include "cipher/BlockScrambler.h"

#include "cipher/StepMap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

namespace vellora {
namespace {

// Draws are made ahead in independent lanes, a batch at a time, so that the generator's chain of
// multiplications does not hold up the slot search, and so that the loops vectorise.
constexpr std::size_t Lanes = 8;
constexpr std::size_t BatchDraws = 128 * Lanes;
constexpr StepMap LaneStride = StepMap::Of(Lanes);

// draw mod n without a division, in 16 bits. With L = ceil(log2 n) and reciprocal =
// ceil(2^(15+L) / n), which stays below 2^16, ((2 * draw * reciprocal) >> 16) >> L is the exact
// quotient for every 15-bit draw.
class SlotDivisor {
public:
    explicit SlotDivisor(std::uint32_t n)
        : size(static_cast<std::uint16_t>(n))
        , shift(std::bit_width(n - 1))
        , reciprocal(static_cast<std::uint16_t>(((std::uint32_t { 1 } << (15 + shift)) + n - 1) / n))
    {
    }

    std::uint16_t SlotOf(std::uint16_t draw) const
    {
        const auto twice = static_cast<std::uint16_t>(draw << 1);
        const auto quotient = static_cast<std::uint16_t>(((std::uint32_t { twice } * reciprocal) >> 16) >> shift);
        return static_cast<std::uint16_t>(draw - quotient * size);
    }

private:
    std::uint16_t size;
    int shift;
    std::uint16_t reciprocal;
};

// A found slot with the low byte of the draw that found it: slot | mask << 16.
using Pick = std::uint32_t;

constexpr std::uint32_t SlotOfPick(Pick pick)
{
    return pick & 0xFFFFu;
}

constexpr std::uint8_t MaskOfPick(Pick pick)
{
    return static_cast<std::uint8_t>(pick >> 16);
}

// The next BatchDraws draws of the stream, made in Lanes independent chains.
class DrawBatch {
public:
    explicit DrawBatch(std::uint32_t start)
    {
        std::uint32_t state = start;
        for (std::uint32_t& lane : lanes) {
            state = StepMap::Of(1).Apply(state);
            lane = state;
        }
    }

    void Fill(const SlotDivisor& divisor)
    {
        for (std::size_t k = 0; k < BatchDraws; k += Lanes) {
            for (std::size_t lane = 0; lane < Lanes; ++lane) {
                draws[k + lane] = static_cast<std::uint16_t>(RandomStream::DrawOf(lanes[lane]));
                lanes[lane] = LaneStride.Apply(lanes[lane]);
            }
        }
        for (std::size_t k = 0; k < BatchDraws; ++k) {
            slots[k] = divisor.SlotOf(draws[k]);
        }
    }

    std::array<std::uint16_t, BatchDraws> draws;
    std::array<std::uint16_t, BatchDraws> slots;

private:
    std::array<std::uint32_t, Lanes> lanes;
};

// Fills picks[0..n-1] with what the rejection loop finds for block positions 0..n-1 and leaves the
// stream after its last draw. A draw is taken exactly when its slot is new among all the draws of
// the block so far. Late in a block nearly every draw falls on a taken slot, so each batch is
// first sifted, reading the slot map only, for draws whose slot was still free when the batch
// began; only those few are then tested in order, marking their slots taken. Neither loop
// branches on the test.
void PickSlots(RandomStream& stream, std::size_t n, std::span<Pick> picks)
{
    assert(n >= 1 && n <= MaxBlockSize && picks.size() >= n);
    const std::uint32_t start = stream.State();
    const SlotDivisor divisor(static_cast<std::uint32_t>(n));
    DrawBatch batch(start);

    std::array<std::uint8_t, MaxBlockSize> free;
    std::fill_n(free.begin(), n, std::uint8_t { 1 });
    std::array<std::uint16_t, BatchDraws> candidates;
    std::size_t found = 0;
    for (std::uint64_t drawn = 0;; drawn += BatchDraws) {
        batch.Fill(divisor);
        std::size_t candidateCount = 0;
        for (std::size_t k = 0; k < BatchDraws; ++k) {
            candidates[candidateCount] = static_cast<std::uint16_t>(k);
            candidateCount += free[batch.slots[k]];
        }
        for (std::size_t c = 0; c < candidateCount; ++c) {
            const std::size_t k = candidates[c];
            const std::uint16_t slot = batch.slots[k];
            const std::size_t isNew = free[slot];
            free[slot] = 0;
            picks[found] = slot | std::uint32_t { static_cast<std::uint8_t>(batch.draws[k]) } << 16;
            found += isNew;
            if (found == n) {
                stream.Seed(StepMap::Of(drawn + k + 1).Apply(start));
                return;
            }
        }
    }
}

} // namespace

void ScrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    std::array<Pick, MaxBlockSize> picks;
    PickSlots(stream, input.size(), picks);
    for (std::size_t i = 0; i < input.size(); ++i) {
        output[SlotOfPick(picks[i])] = input[i] ^ MaskOfPick(picks[i]);
    }
}

void UnscrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    std::array<Pick, MaxBlockSize> picks;
    PickSlots(stream, input.size(), picks);
    for (std::size_t i = 0; i < input.size(); ++i) {
        output[i] = input[SlotOfPick(picks[i])] ^ MaskOfPick(picks[i]);
    }
}

} // namespace vellora
