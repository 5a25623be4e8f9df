#include "cipher/Avx2SlotFinder.h"

#if defined(__x86_64__)

#include "cipher/BatchTakes.h"
#include "cipher/BlockScrambler.h"
#include "cipher/SlotDivisor.h"
#include "cipher/StepMap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

#include <immintrin.h>

// Each function that uses the instructions says so; the rest of the program stays on the baseline.
// The engine's own helpers without them are inlined by force: the compiler would otherwise call
// them from its loops, which then keep the generator states on the stack around each call.
#define WITH_AVX2 [[gnu::target("avx2")]]

namespace vellora {
namespace {

// A batch is 32 draws: the 32-bit generator states of 8 consecutive draws in each of 4 registers.
constexpr std::size_t RegisterDraws = 8;
constexpr std::size_t BatchRegisters = 4;
constexpr std::size_t BatchDraws = RegisterDraws * BatchRegisters;
using BatchPicks = std::array<SlotPick, BatchDraws>;
using BatchStates = std::array<std::uint32_t, BatchDraws>;
using FreeBytes = std::array<std::uint8_t, MaxBlockSize>;

// The branch-free takes stop, as in the portable engine, once at most this share of the slots is
// free and most draws miss.
constexpr std::size_t SparseShare = 32;

// A set of a register's lanes has lane 0 in its top bit (bit 7) and lane 7 in bit 0. For each
// set, its lanes in order followed by the rest: one permute then moves the picks of the lanes in
// the set to the front.
using LaneOrder = std::array<std::uint8_t, RegisterDraws>;
constexpr std::array<LaneOrder, 1 << RegisterDraws> LaneOrders()
{
    std::array<LaneOrder, 1 << RegisterDraws> orders {};
    for (std::size_t set = 0; set < orders.size(); ++set) {
        std::size_t next = 0;
        for (bool inSet : { true, false }) {
            for (std::size_t lane = 0; lane < RegisterDraws; ++lane) {
                if (((set >> (RegisterDraws - 1 - lane) & 1) != 0) == inSet) {
                    orders[set][next++] = static_cast<std::uint8_t>(lane);
                }
            }
        }
    }
    return orders;
}

alignas(64) constexpr auto PackedLanes = LaneOrders();

WITH_AVX2 __m256i Broadcast16(std::uint32_t word)
{
    return _mm256_set1_epi16(static_cast<short>(word));
}

WITH_AVX2 __m256i Broadcast32(std::uint32_t word)
{
    return _mm256_set1_epi32(static_cast<int>(word));
}

// The picks of 8 draws from their states, by the rule of SlotDivisor: the draw stays in the high
// half of each 32-bit lane, and draw mod n replaces the low half.
class PickMaker {
public:
    WITH_AVX2 explicit PickMaker(const SlotDivisor& divisor)
        : size(Broadcast16(divisor.size))
        , mask(Broadcast32(static_cast<std::uint32_t>(divisor.size - 1)))
        , multiplier(Broadcast16(divisor.multiplier))
        , shift(_mm_cvtsi32_si128(divisor.shift))
    {
    }

    template <bool PowerOfTwo> WITH_AVX2 __m256i Of(__m256i states) const
    {
        return _mm256_blend_epi16(states, SlotsOf<PowerOfTwo>(states), 0x55);
    }

    // The slots alone, each in the low half of its lane, the high half zero.
    template <bool PowerOfTwo> WITH_AVX2 __m256i SlotsOf(__m256i states) const
    {
        // Each draw in the low half of its lane, the high half zero: the 16-bit products of the
        // high halves stay zero.
        const __m256i highs = _mm256_srli_epi32(states, 16);
        if constexpr (PowerOfTwo) {
            return _mm256_and_si256(highs, mask);
        } else {
            const __m256i draws = _mm256_and_si256(highs, Broadcast32(0x7FFF));
            const __m256i quotients = _mm256_srl_epi16(_mm256_mulhi_epu16(draws, multiplier), shift);
            return _mm256_sub_epi16(draws, _mm256_mullo_epi16(quotients, size));
        }
    }

private:
    __m256i size;
    __m256i mask;
    __m256i multiplier;
    __m128i shift;
};

// The slots of a batch's draws in the 16-bit lanes of two registers, in an order of their own.
struct PackedSlots {
    __m256i first;
    __m256i second;
};

// The generator states of a batch's draws, each lane taking 32 steps at once.
class DrawBatch {
public:
    WITH_AVX2 explicit DrawBatch(std::uint32_t state)
    {
        alignas(32) BatchStates states;
        StepMap step;
        for (std::size_t t = 0; t < BatchDraws; ++t) {
            step = StepMap::Of(1).After(step);
            states[t] = step.Apply(state);
        }
#pragma GCC unroll 4
        for (std::size_t r = 0; r < BatchRegisters; ++r) {
            lanes[r] = _mm256_load_si256(reinterpret_cast<const __m256i*>(states.data() + RegisterDraws * r));
        }
    }

    // Enough to ask whether one of the batch's slots is among some slots.
    template <bool PowerOfTwo> WITH_AVX2 PackedSlots SlotsPacked(const PickMaker& picksOf) const
    {
        return { _mm256_packus_epi32(picksOf.SlotsOf<PowerOfTwo>(lanes[0]), picksOf.SlotsOf<PowerOfTwo>(lanes[1])),
            _mm256_packus_epi32(picksOf.SlotsOf<PowerOfTwo>(lanes[2]), picksOf.SlotsOf<PowerOfTwo>(lanes[3])) };
    }

    WITH_AVX2 void Advance()
    {
        constexpr StepMap batchStep = StepMap::Of(BatchDraws);
        const __m256i multiplier = Broadcast32(batchStep.multiplier);
        const __m256i increment = Broadcast32(batchStep.increment);
#pragma GCC unroll 4
        for (std::size_t r = 0; r < BatchRegisters; ++r) {
            lanes[r] = _mm256_add_epi32(_mm256_mullo_epi32(lanes[r], multiplier), increment);
        }
    }

    template <bool PowerOfTwo> WITH_AVX2 void StorePicks(const PickMaker& picksOf, BatchPicks& picks) const
    {
#pragma GCC unroll 4
        for (std::size_t r = 0; r < BatchRegisters; ++r) {
            _mm256_store_si256(
                reinterpret_cast<__m256i*>(picks.data() + RegisterDraws * r), picksOf.Of<PowerOfTwo>(lanes[r]));
        }
    }

    // The state of the batch's draw t.
    WITH_AVX2 std::uint32_t State(std::size_t t) const
    {
        alignas(32) BatchStates states;
#pragma GCC unroll 4
        for (std::size_t r = 0; r < BatchRegisters; ++r) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(states.data() + RegisterDraws * r), lanes[r]);
        }
        return states[t];
    }

private:
    __m256i lanes[BatchRegisters];
};

// Each register's draws that found their slot free, as a set of its lanes.
using RegisterSets = std::array<std::uint32_t, BatchRegisters>;

// Takes the 32 draws whose picks lie at `picks`, in order, without a branch. Each draw marks its
// slot taken as it is looked at, so that a later draw on the same slot finds it taken. With the
// first lane in the top bit, each draw adds its bit in one step, doubling the bits before, and
// the four registers' sets grow in chains of their own.
[[gnu::always_inline]] inline RegisterSets TakeRegisters(FreeBytes& freeBytes, const SlotPick* picks)
{
    Opaque(picks);
    RegisterSets sets {};
#pragma GCC unroll 4
    for (std::size_t r = 0; r < BatchRegisters; ++r) {
#pragma GCC unroll 8
        for (std::size_t lane = 0; lane < RegisterDraws; ++lane) {
            sets[r] = 2 * sets[r] + TakeByte(freeBytes, SlotOf(picks[RegisterDraws * r + lane]));
            Opaque(sets[r]);
        }
    }
    return sets;
}

// Writes the picks of the draws in `sets` from `end` on, in draw order, and returns how many they
// are; the 32 picks from `end` on may all be written.
WITH_AVX2 std::size_t AppendPicks(const BatchPicks& picks, const RegisterSets& sets, SlotPick* end)
{
    std::size_t written = 0;
#pragma GCC unroll 4
    for (std::size_t r = 0; r < BatchRegisters; ++r) {
        const __m256i order
            = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(PackedLanes[sets[r]].data())));
        const __m256i registerPicks
            = _mm256_load_si256(reinterpret_cast<const __m256i*>(picks.data() + RegisterDraws * r));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(end + written), _mm256_permutevar8x32_epi32(registerPicks, order));
        written += static_cast<std::size_t>(std::popcount(sets[r]));
    }
    return written;
}

// Whether one of the 8 draws whose picks lie at `picks` falls on a free slot, in two chains of ORs
// so that the lookups are not waited for one after the other.
[[gnu::always_inline]] inline bool AnyFree(const FreeBytes& freeBytes, const SlotPick* picks)
{
    std::uint8_t even = 0;
    std::uint8_t odd = 0;
#pragma GCC unroll 4
    for (std::size_t t = 0; t < RegisterDraws; t += 2) {
        even |= freeBytes[SlotOf(picks[t])];
        Opaque(even);
        odd |= freeBytes[SlotOf(picks[t + 1])];
        Opaque(odd);
    }
    return (even | odd) != 0;
}

// The last few free slots, each in every 16-bit lane of a register of its own: a batch's slots
// are compared with them instead of being looked up one by one.
class FewFreeSlots {
public:
    static constexpr std::size_t Most = 8;

    // The free slots of a map whose bytes from n on to the next multiple of 32 are 0; there are
    // at most Most of them.
    WITH_AVX2 FewFreeSlots(const FreeBytes& freeBytes, std::size_t n)
    {
        for (std::size_t first = 0; first < n; first += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(freeBytes.data() + first));
            // Bytes of 0 and 1: shifted up by 7, the 1s set the bits that the mask gathers.
            auto free = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(bytes, 7)));
            for (; free != 0; free &= free - 1) {
                assert(count < Most);
                slots[count++] = static_cast<std::uint16_t>(first + static_cast<std::size_t>(std::countr_zero(free)));
            }
        }
        Broadcast();
    }

    // Drops those that have been taken.
    WITH_AVX2 void Refresh(const FreeBytes& freeBytes)
    {
        std::size_t kept = 0;
        for (std::size_t s = 0; s < count; ++s) {
            if (freeBytes[slots[s]] != 0) {
                slots[kept++] = slots[s];
            }
        }
        count = kept;
        Broadcast();
    }

    // The draws of a batch whose slots are among them, as bit t for draw t: only those need be
    // taken, not the whole batch.
    WITH_AVX2 std::uint32_t Among(const PackedSlots& packedSlots) const
    {
        __m256i first = _mm256_setzero_si256();
        __m256i second = _mm256_setzero_si256();
        for (std::size_t s = 0; s < count; ++s) {
            first = _mm256_or_si256(first, _mm256_cmpeq_epi16(packedSlots.first, registers[s]));
            second = _mm256_or_si256(second, _mm256_cmpeq_epi16(packedSlots.second, registers[s]));
        }
        const __m256i either = _mm256_or_si256(first, second);
        if (_mm256_testz_si256(either, either) != 0) {
            return 0;
        }
        // Packed to bytes, the draws of register r, lanes 0-3 then 4-7, lie in dwords r and r + 4.
        const __m256i bytes = _mm256_packs_epi16(first, second);
        const __m256i inDrawOrder = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(inDrawOrder));
    }

private:
    WITH_AVX2 void Broadcast()
    {
        for (std::size_t s = 0; s < count; ++s) {
            registers[s] = Broadcast16(slots[s]);
        }
    }

    std::array<std::uint16_t, Most> slots {};
    __m256i registers[Most];
    std::size_t count = 0;
};

// While many slots are free, every draw is taken without a branch, in batches that stop short of
// the last slot, and the picks of those that found a free slot are moved together by permutes.
// Then, with fewer free, a register's 8 draws are only taken, in order, when one of them falls on
// a free slot: a draw can still find its slot taken by an earlier one of the same register. With
// the last few free, a batch's slots are compared with theirs, and only the draws that fall on
// one of them are taken.
template <bool PowerOfTwo> WITH_AVX2 void FindSlotsOfSize(RandomStream& stream, std::span<SlotPick> picks)
{
    const std::size_t n = picks.size();
    SlotPick* found = picks.data();
    DrawBatch batch(stream.State());
    const PickMaker picksOf { SlotDivisor(static_cast<std::uint32_t>(n)) };

    FreeBytes freeBytes;
    std::fill_n(freeBytes.begin(), n, std::uint8_t { 1 });
    std::fill(freeBytes.begin() + static_cast<std::ptrdiff_t>(n),
        freeBytes.begin() + static_cast<std::ptrdiff_t>((n + 31) / 32 * 32), std::uint8_t { 0 });
    const std::size_t sparse = std::max(n / SparseShare, BatchDraws);
    std::size_t count = 0;

    // Each batch's picks are stored while the batch before is taken, so that loading them does
    // not wait for the stores just made.
    alignas(32) std::array<BatchPicks, 2> picksInTurn;
    std::size_t current = 0;
    batch.StorePicks<PowerOfTwo>(picksOf, picksInTurn[current]);
    // Stepped in a copy of its own, which stays in registers: `batch`, from which the later phases
    // read states back, would be stored to memory at every step.
    DrawBatch dense = batch;
    while (n - count > sparse) {
        DrawBatch next = dense;
        next.Advance();
        next.StorePicks<PowerOfTwo>(picksOf, picksInTurn[current ^ 1]);
        // The batch cannot find the last slot, so the 32 picks written from found + count fit.
        const BatchPicks& batchPicks = picksInTurn[current];
        count += AppendPicks(batchPicks, TakeRegisters(freeBytes, batchPicks.data()), found + count);
        dense = next;
        current ^= 1;
    }
    batch = dense;

    // Takes draw t of `draws`, whose picks lie at `batchPicks`; whether it found the last slot,
    // and then the stream is just after it. The batch comes as an argument: one that the closure
    // held by reference would be kept in memory, and each step of its states would wait for them
    // to be stored and loaded again.
    const auto takeDraw = [&](const DrawBatch& draws, const SlotPick* batchPicks, std::size_t t) {
        found[count] = batchPicks[t];
        count += TakeByte(freeBytes, SlotOf(batchPicks[t]));
        if (count == n) {
            stream.Seed(draws.State(t));
            return true;
        }
        return false;
    };

    // The picks are stored a batch ahead here too.
    while (n - count > FewFreeSlots::Most) {
        DrawBatch next = batch;
        next.Advance();
        next.StorePicks<PowerOfTwo>(picksOf, picksInTurn[current ^ 1]);
        const SlotPick* picksInMemory = picksInTurn[current].data();
        Opaque(picksInMemory);
#pragma GCC unroll 4
        for (std::size_t r = 0; r < BatchRegisters; ++r) {
            const std::size_t first = RegisterDraws * r;
            if (AnyFree(freeBytes, picksInMemory + first)) {
                for (std::size_t t = first; t < first + RegisterDraws; ++t) {
                    if (takeDraw(batch, picksInMemory, t)) {
                        return;
                    }
                }
            }
        }
        batch = next;
        current ^= 1;
    }
    BatchPicks& batchPicks = picksInTurn[current];

    // A draw on one of the last few slots is taken unless an earlier draw of its batch took it.
    FewFreeSlots few(freeBytes, n);
    for (;;) {
        std::uint32_t among = few.Among(batch.SlotsPacked<PowerOfTwo>(picksOf));
        if (among != 0) {
            batch.StorePicks<PowerOfTwo>(picksOf, batchPicks);
            for (; among != 0; among &= among - 1) {
                if (takeDraw(batch, batchPicks.data(), static_cast<std::size_t>(std::countr_zero(among)))) {
                    return;
                }
            }
            few.Refresh(freeBytes);
        }
        batch.Advance();
    }
}

} // namespace

bool ProcessorRunsAvx2()
{
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return runs;
}

WITH_AVX2 void FindSlotsAvx2(RandomStream& stream, std::span<SlotPick> picks)
{
    assert(!picks.empty() && picks.size() <= MaxBlockSize);
    if (std::has_single_bit(picks.size())) {
        FindSlotsOfSize<true>(stream, picks);
    } else {
        FindSlotsOfSize<false>(stream, picks);
    }
}

} // namespace vellora

#else

namespace vellora {

bool ProcessorRunsAvx2()
{
    return false;
}

} // namespace vellora

#endif
