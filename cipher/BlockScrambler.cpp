#include "cipher/BlockScrambler.h"

#include "cipher/EngineSetting.h"

#include <array>

namespace vellora {
namespace {

// Finds the slots of a block of n bytes and hands each position's pick to apply, in order.
template <typename Apply> void ForEachPick(SlotEngine engine, RandomStream& stream, std::size_t n, Apply apply)
{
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
    ForEachPick(engine, stream, input.size(), [in = input.data(), out = output.data()](std::size_t i, SlotPick pick) {
        out[SlotOf(pick)] = in[i] ^ MaskOf(pick);
    });
}

void UnscrambleBlockWith(
    SlotEngine engine, RandomStream& stream, std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    ForEachPick(engine, stream, input.size(), [in = input.data(), out = output.data()](std::size_t i, SlotPick pick) {
        out[i] = in[SlotOf(pick)] ^ MaskOf(pick);
    });
}

} // namespace vellora
