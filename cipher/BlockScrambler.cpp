#include "cipher/BlockScrambler.h"

#include "cipher/EngineSetting.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <string>

namespace vellora {
namespace {

// Finds the slots of the block and hands its picks, one per position in order, to apply. The
// buffers are checked in every build, once a block: a block larger than the picks' array or an
// output shorter than the input would be read and written past their ends, and an output over
// the input would overwrite bytes still to be read.
template <typename Apply>
void WithPicks(SlotEngine engine, RandomStream& stream, std::span<const std::uint8_t> input,
    std::span<std::uint8_t> output, Apply apply)
{
    const std::size_t n = input.size();
    if (n == 0 || n > MaxBlockSize || output.size() != n) {
        throw std::invalid_argument("a block of " + std::to_string(n) + " bytes into " + std::to_string(output.size())
            + " bytes cannot be scrambled");
    }
    const std::less<const std::uint8_t*> before;
    if (before(input.data(), output.data() + n) && before(output.data(), input.data() + n)) {
        throw std::invalid_argument("a block cannot be scrambled into bytes of its own");
    }
    std::array<SlotPick, MaxBlockSize> found;
    FindSlots(engine, stream, std::span(found.data(), n));
    apply(found.data(), input.data(), output.data(), n);
}

} // namespace

void ScrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    ScrambleBlockWith(ChosenEngine(input.size()), stream, input, output);
}

void UnscrambleBlock(RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    UnscrambleBlockWith(ChosenEngine(input.size()), stream, input, output);
}

// The loops are unrolled, and the three buffers are declared not to overlap (the picks are the
// scrambler's own, and input and output were checked): a byte stored could otherwise be taken to
// change the picks or the input still to be read, and the unrolled positions could not share one
// index. The loop's own counting then falls from 3 of 8 instructions a position to under 1.
void ScrambleBlockWith(
    SlotEngine engine, RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    WithPicks(engine, stream, input, output,
        [](const SlotPick* __restrict picks, const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
            std::size_t n) {
#pragma GCC unroll 8
            for (std::size_t i = 0; i < n; ++i) {
                out[SlotOf(picks[i])] = in[i] ^ MaskOf(picks[i]);
            }
        });
}

void UnscrambleBlockWith(
    SlotEngine engine, RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    WithPicks(engine, stream, input, output,
        [](const SlotPick* __restrict picks, const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
            std::size_t n) {
#pragma GCC unroll 8
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = in[SlotOf(picks[i])] ^ MaskOf(picks[i]);
            }
        });
}

} // namespace vellora
