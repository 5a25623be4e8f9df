#include "cipher/BlockScrambler.h"

#include "cipher/Avx2SlotFinder.h"
#include "cipher/Avx512SlotFinder.h"

#include "tests/support/EngineNames.h"
#include "tests/support/ReferenceScrambler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>
#include <string>
#include <utility>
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

// Scrambles with the reference loop and with the engine from one state, and checks that the
// bytes and the stream's final state agree and that unscrambling gives the block back.
void ExpectSameAsReference(SlotEngine engine, const Bytes& plain, std::uint32_t state)
{
    const std::size_t n = plain.size();
    Bytes expected(n);
    RandomStream reference = SeededStream(state);
    ReferenceScrambleBlock(reference, plain, expected);

    Bytes scrambled(n);
    RandomStream fast = SeededStream(state);
    ScrambleBlockWith(engine, fast, plain, scrambled);
    ASSERT_EQ(scrambled, expected) << "n = " << n << ", state = " << state;
    ASSERT_EQ(fast.State(), reference.State()) << "n = " << n << ", state = " << state;

    Bytes restored(n);
    RandomStream back = SeededStream(state);
    UnscrambleBlockWith(engine, back, scrambled, restored);
    ASSERT_EQ(restored, plain) << "n = " << n << ", state = " << state;
    ASSERT_EQ(back.State(), reference.State()) << "n = " << n << ", state = " << state;
}

using test::AllEngines;
using test::EngineName;

// Each engine on its own, whichever the processor would choose.
class BlockScramblerEngine : public testing::TestWithParam<SlotEngine> {
protected:
    void SetUp() override
    {
        if (!EngineRuns(GetParam(), 1)) {
            GTEST_SKIP() << "this processor does not run the engine";
        }
    }

    void Scramble(RandomStream& stream, const Bytes& input, Bytes& output) const
    {
        ScrambleBlockWith(GetParam(), stream, input, output);
    }

    void Unscramble(RandomStream& stream, const Bytes& input, Bytes& output) const
    {
        UnscrambleBlockWith(GetParam(), stream, input, output);
    }
};

TEST_P(BlockScramblerEngine, WorkedExampleBothWays)
{
    const Bytes plain { 0x61, 0x62, 0x63, 0x64, 0x65 };
    RandomStream afterSevenDraws = SeededStream(1);
    for (int draw = 0; draw < 7; ++draw) {
        afterSevenDraws.Next();
    }

    Bytes scrambled(5);
    RandomStream stream = SeededStream(1);
    Scramble(stream, plain, scrambled);
    EXPECT_EQ(scrambled, (Bytes { 0xE0, 0x48, 0x41, 0xB3, 0xDD }));
    EXPECT_EQ(stream.State(), afterSevenDraws.State());

    Bytes restored(5);
    stream.Seed(1);
    Unscramble(stream, scrambled, restored);
    EXPECT_EQ(restored, plain);
    EXPECT_EQ(stream.State(), afterSevenDraws.State());
}

TEST_P(BlockScramblerEngine, BlockOfOneByteTakesOneDraw)
{
    for (std::uint32_t seed : { 0u, 1u, 0xFFFFFFFFu }) {
        RandomStream expected = SeededStream(seed);
        const auto mask = static_cast<std::uint8_t>(expected.Next() & 0xFF);

        RandomStream stream = SeededStream(seed);
        Bytes scrambled(1);
        Scramble(stream, Bytes { 0x5A }, scrambled);
        EXPECT_EQ(scrambled[0], 0x5A ^ mask);
        EXPECT_EQ(stream.State(), expected.State());
    }
}

TEST_P(BlockScramblerEngine, MatchesTheRejectionLoopForEverySizeItRuns)
{
    for (std::uint32_t n = 1; n <= 4096 && EngineRuns(GetParam(), n); ++n) {
        ExpectSameAsReference(GetParam(), SampleBlock(n, n), StateFor(n));
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Blocks from many more stream states: the states decide how many draws each phase of an engine
// takes, how many draws of one batch share a slot, and where the last slot is found. The file
// format's size most of all, and sizes where the phases' bounds fall differently: a batch of 32
// draws against n / 32 free slots, blocks that start with only the last few free, and the
// largest blocks, whose slots need all 15 bits of a draw.
TEST_P(BlockScramblerEngine, MatchesTheRejectionLoopFromManyStates)
{
    const std::pair<std::size_t, std::uint32_t> sizesAndStates[] { { 4096, 2000 }, { 4095, 300 }, { 2048, 300 },
        { 1057, 300 }, { 1056, 300 }, { 1024, 300 }, { 100, 300 }, { 65, 300 }, { 64, 300 }, { 33, 300 }, { 32, 300 },
        { 31, 300 }, { 9, 300 }, { 8, 300 }, { 2, 300 }, { MaxBlockSize, 20 }, { MaxBlockSize - 1, 20 }, { 16385, 20 },
        { 4097, 50 } };
    std::uint32_t index = 5000;
    for (const auto& [n, states] : sizesAndStates) {
        if (!EngineRuns(GetParam(), n)) {
            continue;
        }
        for (std::uint32_t state = 0; state < states; ++state, ++index) {
            ExpectSameAsReference(GetParam(), SampleBlock(n, index), StateFor(index));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST_P(BlockScramblerEngine, ConsecutiveBlocksContinueTheStream)
{
    const std::vector<Bytes> plain { SampleBlock(4096, 1), SampleBlock(1000, 2), SampleBlock(3, 3) };
    const std::uint32_t seed = 0x12345678u;

    RandomStream reference = SeededStream(seed);
    std::vector<Bytes> expected;
    for (const Bytes& block : plain) {
        expected.emplace_back(block.size());
        ReferenceScrambleBlock(reference, block, expected.back());
    }

    RandomStream stream = SeededStream(seed);
    std::vector<Bytes> scrambled;
    for (const Bytes& block : plain) {
        scrambled.emplace_back(block.size());
        Scramble(stream, block, scrambled.back());
    }
    EXPECT_EQ(scrambled, expected);
    EXPECT_EQ(stream.State(), reference.State());

    Bytes alone(plain[1].size());
    RandomStream fresh = SeededStream(seed);
    Scramble(fresh, plain[1], alone);
    EXPECT_NE(alone, scrambled[1]);

    stream.Seed(seed);
    for (std::size_t b = 0; b < plain.size(); ++b) {
        Bytes restored(plain[b].size());
        Unscramble(stream, scrambled[b], restored);
        EXPECT_EQ(restored, plain[b]) << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BlockScramblerEngine, testing::ValuesIn(AllEngines),
    [](const testing::TestParamInfo<SlotEngine>& engine) { return EngineName(engine.param); });

// AVX-512 where it runs the block, else AVX2, else the portable engine.
TEST(BlockScrambler, LargeBlocksTakeTheFastestEngineThatRunsThemAndMatchTheRejectionLoop)
{
    const SlotEngine withoutAvx512 = ProcessorRunsAvx2() ? SlotEngine::Avx2 : SlotEngine::Portable;
    EXPECT_EQ(FastestEngine(Avx512MaxBlockSize + 1), withoutAvx512);
    EXPECT_EQ(FastestEngine(Avx512MaxBlockSize), ProcessorRunsAvx512() ? SlotEngine::Avx512 : withoutAvx512);
    for (std::size_t n : { std::size_t { 4097 }, std::size_t { 8191 }, std::size_t { 20000 }, MaxBlockSize - 1 }) {
        ExpectSameAsReference(FastestEngine(n), SampleBlock(n, 3), StateFor(static_cast<std::uint32_t>(n)));
    }
    for (std::uint32_t seed : { 0u, 1u, 0x80000000u, 0xFFFFFFFFu, StateFor(1), StateFor(2) }) {
        ExpectSameAsReference(FastestEngine(MaxBlockSize), SampleBlock(MaxBlockSize, seed), seed);
    }
}

// Refused in every build, before a byte or a draw: each buffer is exactly as long as it says, so
// that a read or write past one shows under the sanitizers, and the output must stay as it was.
TEST(BlockScrambler, BlocksNoEngineRunsAndMismatchedBuffersAreRefused)
{
    struct Sizes {
        std::size_t input;
        std::size_t output;
    };
    const Sizes refused[] = {
        { 0, 0 },
        { MaxBlockSize + 1, MaxBlockSize + 1 },
        { 100, 99 },
        { 100, 101 },
        { 1, 0 },
    };
    for (SlotEngine engine : AllEngines) {
        for (const Sizes& sizes : refused) {
            SCOPED_TRACE(EngineName(engine) + ": " + std::to_string(sizes.input) + " into "
                + std::to_string(sizes.output) + " bytes");
            const Bytes input = SampleBlock(sizes.input, 1);
            const Bytes untouched(sizes.output, 0xA5);
            Bytes output = untouched;
            RandomStream stream = SeededStream(7);
            EXPECT_THROW(ScrambleBlockWith(engine, stream, input, output), std::invalid_argument);
            EXPECT_THROW(UnscrambleBlockWith(engine, stream, input, output), std::invalid_argument);
            EXPECT_EQ(output, untouched);
            EXPECT_EQ(stream.State(), 7u);
        }
    }
    Bytes output(MaxBlockSize + 1);
    RandomStream stream = SeededStream(7);
    EXPECT_THROW(ScrambleBlock(stream, SampleBlock(MaxBlockSize + 1, 1), output), std::invalid_argument);
}

// A block scrambled into bytes of its own would overwrite input still to be read: refused, however
// the two overlap, with the buffer and the stream as they were.
TEST(BlockScrambler, OverlappingBuffersAreRefused)
{
    const std::pair<std::size_t, std::size_t> inputAndOutputStarts[] { { 0, 0 }, { 0, 50 }, { 50, 0 }, { 0, 99 } };
    for (const auto& [inputStart, outputStart] : inputAndOutputStarts) {
        SCOPED_TRACE("input at " + std::to_string(inputStart) + ", output at " + std::to_string(outputStart));
        const Bytes untouched = SampleBlock(200, 3);
        Bytes buffer = untouched;
        const std::span<const std::uint8_t> input = std::span(buffer).subspan(inputStart, 100);
        const std::span<std::uint8_t> output = std::span(buffer).subspan(outputStart, 100);
        RandomStream stream = SeededStream(7);
        EXPECT_THROW(ScrambleBlock(stream, input, output), std::invalid_argument);
        EXPECT_THROW(UnscrambleBlock(stream, input, output), std::invalid_argument);
        EXPECT_EQ(buffer, untouched);
        EXPECT_EQ(stream.State(), 7u);
    }
    // Adjacent buffers do not overlap.
    Bytes buffer = SampleBlock(200, 3);
    RandomStream stream = SeededStream(7);
    EXPECT_NO_THROW(ScrambleBlock(stream, std::span(buffer).first(100), std::span(buffer).last(100)));
}

// An engine handed a block it does not run (larger than its tables, or on a processor without its
// instructions) refuses it instead of running past its tables or ending the program.
TEST(BlockScrambler, EngineRefusesBlocksItDoesNotRunHere)
{
    EXPECT_FALSE(EngineRuns(SlotEngine::Avx512, Avx512MaxBlockSize + 1));
    for (SlotEngine engine : AllEngines) {
        for (std::size_t n : { std::size_t { 1 }, Avx512MaxBlockSize, Avx512MaxBlockSize + 1, MaxBlockSize }) {
            SCOPED_TRACE(EngineName(engine) + ", " + std::to_string(n) + " bytes");
            std::vector<SlotPick> picks(n, 0xDEADBEEF);
            RandomStream stream = SeededStream(7);
            if (EngineRuns(engine, n)) {
                EXPECT_NO_THROW(FindSlots(engine, stream, picks));
            } else {
                EXPECT_THROW(FindSlots(engine, stream, picks), std::invalid_argument);
                EXPECT_EQ(picks, std::vector<SlotPick>(n, 0xDEADBEEF));
                EXPECT_EQ(stream.State(), 7u);
            }
        }
    }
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

// In a block whose size is a power of two of at least 256 the slot is the draw's low bits, so
// the mask of the byte put in a slot is the low byte of the slot itself: the cipher bytes, each
// XORed with its own position, are the plain bytes shuffled, whatever the password. The README,
// the help and docs/format.md say so; this holds them to it, and shows that other sizes differ.
class PowerOfTwoBlock : public testing::TestWithParam<std::pair<std::size_t, bool>> { };

TEST_P(PowerOfTwoBlock, CipherXorPositionGivesThePlainBytesWithoutThePassword)
{
    const auto [size, revealed] = GetParam();
    Bytes plain(size);
    for (std::size_t i = 0; i < size; ++i) {
        plain[i] = static_cast<std::uint8_t>((i * 7919 + i / 251) & 0xFF);
    }
    RandomStream stream = SeededStream(0x2468ACE1);
    Bytes cipher(size);
    ScrambleBlock(stream, plain, cipher);

    Bytes unmasked(size);
    for (std::size_t position = 0; position < size; ++position) {
        unmasked[position] = static_cast<std::uint8_t>(cipher[position] ^ (position & 0xFF));
    }
    std::sort(unmasked.begin(), unmasked.end());
    Bytes sortedPlain = plain;
    std::sort(sortedPlain.begin(), sortedPlain.end());
    EXPECT_EQ(unmasked == sortedPlain, revealed) << size;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PowerOfTwoBlock,
    testing::Values(std::pair { std::size_t { 4096 }, true }, std::pair { std::size_t { 8192 }, true },
        std::pair { std::size_t { 16384 }, true }, std::pair { std::size_t { 32768 }, true },
        std::pair { std::size_t { 4000 }, false }, std::pair { std::size_t { 4097 }, false }));

} // namespace
} // namespace vellora
