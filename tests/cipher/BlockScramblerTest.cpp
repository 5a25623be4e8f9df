#include "cipher/BlockScrambler.h"

#include "tests/cipher/ReferenceScrambler.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellora {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes SampleBlock(std::size_t size, std::uint32_t salt)
{
    Bytes block(size);
    for (std::size_t i = 0; i < size; ++i) {
        block[i] = static_cast<std::uint8_t>((i * 167 + salt) ^ (i >> 8));
    }
    return block;
}

// Spreads the test's stream states over all 32 bits.
std::uint32_t StateFor(std::uint32_t index)
{
    std::uint32_t state = index * 0x9E3779B9u + 0x7F4A7C15u;
    state ^= state >> 15;
    return state * 0x2C1B3C6Du;
}

RandomStream SeededStream(std::uint32_t seed)
{
    RandomStream stream;
    stream.Seed(seed);
    return stream;
}

// Scrambles with both engines from one state; returns the fast engine's block after checking
// that the bytes and the stream's final state agree and that unscrambling gives the block back.
void ExpectSameAsReference(const Bytes& plain, std::uint32_t state)
{
    const std::size_t n = plain.size();
    Bytes expected(n);
    RandomStream reference = SeededStream(state);
    ReferenceScrambleBlock(reference, plain, expected);

    Bytes scrambled(n);
    RandomStream fast = SeededStream(state);
    ScrambleBlock(fast, plain, scrambled);
    ASSERT_EQ(scrambled, expected) << "n = " << n << ", state = " << state;
    ASSERT_EQ(fast.State(), reference.State()) << "n = " << n << ", state = " << state;

    Bytes restored(n);
    RandomStream back = SeededStream(state);
    UnscrambleBlock(back, scrambled, restored);
    ASSERT_EQ(restored, plain) << "n = " << n << ", state = " << state;
    ASSERT_EQ(back.State(), reference.State()) << "n = " << n << ", state = " << state;
}

TEST(BlockScrambler, WorkedExampleBothWays)
{
    const Bytes plain { 0x61, 0x62, 0x63, 0x64, 0x65 };
    RandomStream afterSevenDraws = SeededStream(1);
    for (int draw = 0; draw < 7; ++draw) {
        afterSevenDraws.Next();
    }

    Bytes scrambled(5);
    RandomStream stream = SeededStream(1);
    ScrambleBlock(stream, plain, scrambled);
    EXPECT_EQ(scrambled, (Bytes { 0xE0, 0x48, 0x41, 0xB3, 0xDD }));
    EXPECT_EQ(stream.State(), afterSevenDraws.State());

    Bytes restored(5);
    stream.Seed(1);
    UnscrambleBlock(stream, scrambled, restored);
    EXPECT_EQ(restored, plain);
    EXPECT_EQ(stream.State(), afterSevenDraws.State());
}

TEST(BlockScrambler, BlockOfOneByteTakesOneDraw)
{
    for (std::uint32_t seed : { 0u, 1u, 0xFFFFFFFFu }) {
        RandomStream expected = SeededStream(seed);
        const auto mask = static_cast<std::uint8_t>(expected.Next() & 0xFF);

        RandomStream stream = SeededStream(seed);
        Bytes scrambled(1);
        ScrambleBlock(stream, Bytes { 0x5A }, scrambled);
        EXPECT_EQ(scrambled[0], 0x5A ^ mask);
        EXPECT_EQ(stream.State(), expected.State());
    }
}

TEST(BlockScrambler, MatchesTheRejectionLoopForEverySizeUpTo4096)
{
    for (std::uint32_t n = 1; n <= 4096; ++n) {
        ExpectSameAsReference(SampleBlock(n, n), StateFor(n));
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(BlockScrambler, MatchesTheRejectionLoopForLargeBlocks)
{
    for (std::size_t n : { std::size_t { 4097 }, std::size_t { 8191 }, std::size_t { 20000 }, MaxBlockSize - 1 }) {
        ExpectSameAsReference(SampleBlock(n, 3), StateFor(static_cast<std::uint32_t>(n)));
    }
    for (std::uint32_t seed : { 0u, 1u, 0x80000000u, 0xFFFFFFFFu, StateFor(1), StateFor(2) }) {
        ExpectSameAsReference(SampleBlock(MaxBlockSize, seed), seed);
    }
}

using BlockOperation = void (*)(RandomStream&, std::span<const std::uint8_t>, std::span<std::uint8_t>);

// Runs the operation over the blocks one after the other from one stream, as a file job does.
std::vector<Bytes> RunBlocks(BlockOperation operation, RandomStream& stream, const std::vector<Bytes>& blocks)
{
    std::vector<Bytes> results;
    for (const Bytes& block : blocks) {
        results.emplace_back(block.size());
        operation(stream, block, results.back());
    }
    return results;
}

TEST(BlockScrambler, ConsecutiveBlocksContinueTheStream)
{
    const std::vector<Bytes> plain { SampleBlock(4096, 1), SampleBlock(1000, 2), SampleBlock(3, 3) };
    const std::uint32_t seed = 0x12345678u;

    RandomStream reference = SeededStream(seed);
    const std::vector<Bytes> expected = RunBlocks(ReferenceScrambleBlock, reference, plain);
    RandomStream stream = SeededStream(seed);
    const std::vector<Bytes> scrambled = RunBlocks(ScrambleBlock, stream, plain);
    EXPECT_EQ(scrambled, expected);
    EXPECT_EQ(stream.State(), reference.State());

    RandomStream fresh = SeededStream(seed);
    EXPECT_NE(RunBlocks(ScrambleBlock, fresh, { plain[1] })[0], scrambled[1]);

    stream.Seed(seed);
    EXPECT_EQ(RunBlocks(UnscrambleBlock, stream, scrambled), plain);
}

TEST(BlockScrambler, ReferenceUnscramblerUndoesTheFastScrambler)
{
    for (std::size_t n : { std::size_t { 2 }, std::size_t { 77 }, std::size_t { 4096 } }) {
        const Bytes plain = SampleBlock(n, 9);
        Bytes scrambled(n);
        RandomStream stream = SeededStream(StateFor(9));
        ScrambleBlock(stream, plain, scrambled);

        Bytes restored(n);
        RandomStream reference = SeededStream(StateFor(9));
        ReferenceUnscrambleBlock(reference, scrambled, restored);
        EXPECT_EQ(restored, plain) << "n = " << n;
    }
}

} // namespace
} // namespace vellora
