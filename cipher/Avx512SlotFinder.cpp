#include "cipher/Avx512SlotFinder.h"

#if defined(__x86_64__)

#include "cipher/BatchTakes.h"
#include "cipher/SlotDivisor.h"
#include "cipher/StepMap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include <immintrin.h>

// Each function that uses the instructions says so; the rest of the program stays on the baseline.
#define WITH_AVX512 [[gnu::target("avx512f,avx512bw,bmi,bmi2")]]

namespace vellora {
namespace {

// A batch is one draw in each 16-bit lane of a 512-bit register.
constexpr std::size_t BatchDraws = 32;
using BatchWords = std::array<std::uint16_t, BatchDraws>;
using BatchPicks = std::array<SlotPick, BatchDraws>;

// The slots are looked up in registers: four pairs of them hold a bitmap of 4096 slots.
static_assert(Avx512MaxBlockSize == 4096);
constexpr std::size_t BitmapWords = Avx512MaxBlockSize / 16;

// The branch-free takes stop, as in the portable engine, once at most this share of the slots is
// free and most draws miss; in a block of fewer than 1024 bytes they stop at a batch's worth of free
// slots, so that a batch's picks, all written, still fit before the block's end.
constexpr std::size_t SparseShare = 32;

// The lookups' copy of the bitmap is refreshed this many batches after the last take: by then the
// takes' stores have left the store queue, and loading the copy no longer waits for them. Until then
// a lookup may still find a slot free that was just taken, and the take itself sees it taken.
constexpr std::size_t RefreshAfter = 4;

constexpr std::size_t HalfDraws = BatchDraws / 2;

// Word indices into a pair of registers of 16 states each: the high halves of all 32 states.
constexpr BatchWords HighHalfIndices()
{
    BatchWords indices {};
    for (std::size_t j = 0; j < BatchDraws; ++j) {
        indices[j] = static_cast<std::uint16_t>(2 * j + 1);
    }
    return indices;
}

// Word indices into a register of 32 slots and one of 16 states: the picks of the states, each
// the state's high half over the slot, for the slots from `firstSlot` on.
constexpr BatchWords PickIndices(std::size_t firstSlot)
{
    BatchWords indices {};
    for (std::size_t j = 0; j < BatchDraws; ++j) {
        indices[j] = static_cast<std::uint16_t>(j % 2 == 0 ? firstSlot + j / 2 : BatchDraws + j);
    }
    return indices;
}

alignas(64) constexpr BatchWords HighHalves = HighHalfIndices();
alignas(64) constexpr BatchWords FirstPicks = PickIndices(0);
alignas(64) constexpr BatchWords SecondPicks = PickIndices(HalfDraws);

WITH_AVX512 __m512i Load(const BatchWords& words)
{
    return _mm512_load_si512(words.data());
}

WITH_AVX512 __m512i Broadcast(std::uint32_t word)
{
    return _mm512_set1_epi16(static_cast<short>(word));
}

// The generator states of 32 consecutive draws, 16 in each of two registers, each lane taking
// 32 steps at once.
class DrawBatch {
public:
    WITH_AVX512 explicit DrawBatch(std::uint32_t state)
    {
        alignas(64) std::array<std::uint32_t, BatchDraws> states;
        StepMap step;
        for (std::size_t t = 0; t < BatchDraws; ++t) {
            step = StepMap::Of(1).After(step);
            states[t] = step.Apply(state);
        }
        first = _mm512_load_si512(states.data());
        second = _mm512_load_si512(states.data() + HalfDraws);
    }

    WITH_AVX512 void Advance()
    {
        constexpr StepMap batchStep = StepMap::Of(BatchDraws);
        const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(batchStep.multiplier));
        const __m512i increment = _mm512_set1_epi32(static_cast<int>(batchStep.increment));
        first = _mm512_add_epi32(_mm512_mullo_epi32(first, multiplier), increment);
        second = _mm512_add_epi32(_mm512_mullo_epi32(second, multiplier), increment);
    }

    // The high halves of the states in 16-bit lanes, whose low 15 bits are the draws.
    WITH_AVX512 __m512i Highs() const { return _mm512_permutex2var_epi16(first, Load(HighHalves), second); }

    WITH_AVX512 void StorePicks(__m512i slots, BatchPicks& picks) const
    {
        _mm512_store_si512(picks.data(), _mm512_permutex2var_epi16(slots, Load(FirstPicks), first));
        _mm512_store_si512(picks.data() + HalfDraws, _mm512_permutex2var_epi16(slots, Load(SecondPicks), second));
    }

    WITH_AVX512 void StoreStates(std::array<std::uint32_t, BatchDraws>& states) const
    {
        _mm512_store_si512(states.data(), first);
        _mm512_store_si512(states.data() + HalfDraws, second);
    }

private:
    __m512i first;
    __m512i second;
};

// draw mod n in every lane, by the rule of SlotDivisor.
class BatchSlots {
public:
    WITH_AVX512 explicit BatchSlots(const SlotDivisor& divisor)
        : powerOfTwo(divisor.powerOfTwo)
        , size(Broadcast(divisor.size))
        , mask(Broadcast(static_cast<std::uint32_t>(divisor.size - 1)))
        , multiplier(Broadcast(divisor.multiplier))
        , shift(_mm_cvtsi32_si128(divisor.shift))
    {
    }

    WITH_AVX512 __m512i Of(__m512i highs) const
    {
        const __m512i draws = _mm512_and_si512(highs, Broadcast(0x7FFF));
        if (powerOfTwo) {
            return _mm512_and_si512(draws, mask);
        }
        const __m512i quotients = _mm512_srl_epi16(_mm512_mulhi_epu16(draws, multiplier), shift);
        return _mm512_sub_epi16(draws, _mm512_mullo_epi16(quotients, size));
    }

private:
    bool powerOfTwo;
    __m512i size;
    __m512i mask;
    __m512i multiplier;
    __m128i shift;
};

// One bit per slot, set while it is free.
class FreeBitmap {
public:
    // From a map of one byte per slot, 1 for free; bytes past the block are 0.
    WITH_AVX512 explicit FreeBitmap(const std::array<std::uint8_t, Avx512MaxBlockSize>& freeBytes)
    {
        for (std::size_t w = 0; w < BitmapWords; w += 4) {
            const std::uint64_t bits
                = _mm512_test_epi8_mask(_mm512_load_si512(freeBytes.data() + 16 * w), _mm512_set1_epi8(1));
            std::memcpy(words.data() + w, &bits, sizeof bits);
        }
        Refresh();
    }

    // Copies the words into the registers that the lookups read.
    WITH_AVX512 void Refresh()
    {
        for (std::size_t r = 0; r < ViewRegisters; ++r) {
            view[r] = _mm512_load_si512(words.data() + 32 * r);
        }
    }

    // The lanes whose slot is free: each pair of registers covers 1024 slots, and bits 10 and 11
    // of the slot choose among the pairs' words.
    WITH_AVX512 std::uint32_t FreeAmong(__m512i slots) const
    {
        const __m512i word = _mm512_srli_epi16(slots, 4);
        const __m512i first = Pair(0, word);
        const __m512i second = Pair(1, word);
        const __m512i third = Pair(2, word);
        const __m512i fourth = Pair(3, word);
        const __mmask32 odd = _mm512_test_epi16_mask(slots, Broadcast(1024));
        const __mmask32 upper = _mm512_test_epi16_mask(slots, Broadcast(2048));
        const __m512i found = _mm512_mask_blend_epi16(
            upper, _mm512_mask_blend_epi16(odd, first, second), _mm512_mask_blend_epi16(odd, third, fourth));
        const __m512i bit = _mm512_sllv_epi16(Broadcast(1), _mm512_and_si512(slots, Broadcast(15)));
        return _mm512_test_epi16_mask(found, bit);
    }

    // Marks the slot taken; whether it was free.
    bool Take(std::uint16_t slot)
    {
        std::uint16_t& word = words[slot / 16];
        const auto bit = static_cast<std::uint16_t>(1u << (slot % 16));
        const bool wasFree = (word & bit) != 0;
        word = static_cast<std::uint16_t>(word & ~bit);
        return wasFree;
    }

private:
    static constexpr std::size_t ViewRegisters = BitmapWords / BatchDraws;

    // The words of the 1024 slots from pair * 1024 on, for lanes holding word indices.
    WITH_AVX512 __m512i Pair(std::size_t pair, __m512i wordIndices) const
    {
        return _mm512_permutex2var_epi16(view[2 * pair], wordIndices, view[2 * pair + 1]);
    }

    alignas(64) std::array<std::uint16_t, BitmapWords> words;
    __m512i view[ViewRegisters];
};

// Writes the picks of the lanes in `lanes` from `end` on, in lane order, and returns how many
// they are; the 32 picks from `end` on may all be written.
WITH_AVX512 std::size_t AppendPicks(const BatchPicks& picks, std::uint32_t lanes, SlotPick* end)
{
    const auto first = static_cast<__mmask16>(lanes);
    const auto second = static_cast<__mmask16>(lanes >> 16);
    const auto firstCount = static_cast<std::size_t>(std::popcount(first));
    _mm512_storeu_si512(end, _mm512_maskz_compress_epi32(first, _mm512_load_si512(picks.data())));
    _mm512_storeu_si512(
        end + firstCount, _mm512_maskz_compress_epi32(second, _mm512_load_si512(picks.data() + HalfDraws)));
    return firstCount + static_cast<std::size_t>(std::popcount(second));
}

} // namespace

bool ProcessorRunsAvx512()
{
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi")
            && __builtin_cpu_supports("bmi2");
    }();
    return runs;
}

// As the portable engine, every draw is taken without a branch while many slots are free, in
// batches that stop short of the last slot. Then, with few free, 32 draws at a time are looked up
// in the copy of the bitmap and only those that fall on a free slot there are taken, in order: a
// draw can still find its slot taken, by an earlier one of the same batch or by a take of the last
// few batches that the copy does not show yet.
WITH_AVX512 void FindSlotsAvx512(RandomStream& stream, std::span<SlotPick> picks)
{
    const std::size_t n = picks.size();
    assert(n >= 1 && n <= Avx512MaxBlockSize);
    SlotPick* found = picks.data();
    DrawBatch batch(stream.State());
    const BatchSlots slotsOf { SlotDivisor(static_cast<std::uint32_t>(n)) };

    alignas(64) std::array<std::uint8_t, Avx512MaxBlockSize> freeBytes;
    std::fill_n(freeBytes.begin(), n, std::uint8_t { 1 });
    std::fill(freeBytes.begin() + static_cast<std::ptrdiff_t>(n), freeBytes.end(), std::uint8_t { 0 });
    alignas(64) BatchPicks batchPicks;
    const std::size_t sparse = std::max(n / SparseShare, BatchDraws);
    std::size_t count = 0;
    while (n - count > sparse) {
        batch.StorePicks(slotsOf.Of(batch.Highs()), batchPicks);
        // The batch cannot find the last slot, so the 32 picks written from found + count fit.
        count += AppendPicks(batchPicks, TakeBatch(freeBytes, batchPicks.data()), found + count);
        batch.Advance();
    }

    FreeBitmap bitmap(freeBytes);
    alignas(64) std::array<std::uint32_t, BatchDraws> states;
    std::size_t sinceTakes = 0;
    for (;;) {
        const __m512i slots = slotsOf.Of(batch.Highs());
        std::uint32_t hits = bitmap.FreeAmong(slots);
        if (hits != 0) {
            batch.StorePicks(slots, batchPicks);
            batch.StoreStates(states);
            const auto takeNextHit = [&] {
                const auto t = static_cast<std::size_t>(std::countr_zero(hits));
                hits &= hits - 1;
                found[count] = batchPicks[t];
                count += bitmap.Take(SlotOf(batchPicks[t]));
                return t;
            };
            // Mostly one hit: taken before the loop, so that only batches with more take its branch.
            std::size_t last = takeNextHit();
            while (count != n && hits != 0) {
                last = takeNextHit();
            }
            if (count == n) {
                stream.Seed(states[last]);
                return;
            }
            sinceTakes = 1;
        }
        batch.Advance();
        if (sinceTakes != 0 && ++sinceTakes > RefreshAfter) {
            bitmap.Refresh();
            sinceTakes = 0;
        }
    }
}

} // namespace vellora

#else

namespace vellora {

bool ProcessorRunsAvx512()
{
    return false;
}

} // namespace vellora

#endif
