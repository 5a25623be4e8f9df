#include "cipher/BlockScrambler.h"

#include "cipher/EngineSetting.h"

#include <array>
#include <stdexcept>
#include <string>

namespace vellora {
namespace {

// Finds the slots of the block and hands each position's pick to apply, in order. The sizes are
// checked in every build, once a block: a block larger than the picks' array or an output shorter
// than the input would be read and written past their ends.
template <typename Apply>
void ForEachPick(SlotEngine engine, RandomStream& stream, std::span<const std::uint8_t> input,
    std::span<std::uint8_t> output, Apply apply)
{
    const std::size_t n = input.size();
    if (n == 0 || n > MaxBlockSize || output.size() != n) {
        throw std::invalid_argument("a block of " + std::to_string(n) + " bytes into " + std::to_string(output.size())
            + " bytes cannot be scrambled");
    }
    std::array<SlotPick, MaxBlockSize> found;
    const std::span picks(found.data(), n);
    FindSlots(engine, stream, picks);
    for (std::size_t i = 0; i < n; ++i) {
        apply(i, picks[i]);
    }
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

// Plain pointers in the loops: a byte store through a span could otherwise be taken to change it.
void ScrambleBlockWith(
    SlotEngine engine, RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    ForEachPick(engine, stream, input, output, [in = input.data(), out = output.data()](std::size_t i, SlotPick pick) {
        out[SlotOf(pick)] = in[i] ^ MaskOf(pick);
    });
}

void UnscrambleBlockWith(
    SlotEngine engine, RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    ForEachPick(engine, stream, input, output, [in = input.data(), out = output.data()](std::size_t i, SlotPick pick) {
        out[i] = in[SlotOf(pick)] ^ MaskOf(pick);
    });
}

} // namespace vellora
