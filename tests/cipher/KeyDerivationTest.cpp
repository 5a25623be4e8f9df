/*
 * Checks that DeriveKeyState folds a password into a key state as if every nonzero byte, read as a
 * signed 8-bit number, asked for that many draws and the last draw became the new state. Such
 * counts come close to 2^32, so StepsAhead jumps over the steps, and FoldByCounting builds the
 * expected result on it. StepsAhead is itself checked against plain stepping. The tests also
 * require the stream to be left seeded with the key state.
 */
#include "cipher/KeyDerivation.h"

#include <gtest/gtest.h>

#include <string>

namespace vellora {
namespace {

// The state `count` steps after `state`, by squaring the step map and applying the powers that
// the count's bits select. Written apart from the engine so that it checks it.
std::uint32_t StepsAhead(std::uint32_t state, std::uint64_t count)
{
    // These hold the map for 1, 2, 4 and so on steps as the loop runs: a count of 5 applies the
    // 1-step and the 4-step map.
    std::uint32_t multiplier = RandomStream::Multiplier;
    std::uint32_t increment = RandomStream::Increment;
    for (; count != 0; count >>= 1) {
        if ((count & 1) != 0) {
            state = multiplier * state + increment;
        }
        // Applying x -> m*x + c twice gives m*m*x + (m*c + c), so the increment must change while
        // the multiplier is still the old one.
        increment = multiplier * increment + increment;
        multiplier *= multiplier;
    }
    return state;
}

// The fold as it reads, with every byte's draw count taken literally.
std::uint32_t FoldByCounting(std::uint32_t startValue, const std::string& password)
{
    std::uint32_t keyState = startValue;
    for (char byte : password) {
        // Sign extension leaves 0x41 at 65 draws but turns 0x80 into -128, which as unsigned is
        // 2^32 - 128.
        const auto count = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(byte)));
        // Without this check a zero byte would still replace the state by a draw.
        if (count != 0) {
            keyState = RandomStream::DrawOf(StepsAhead(keyState, count));
        }
    }
    return keyState;
}

TEST(KeyDerivationHelpers, StepsAheadMatchesSteppingAndThePeriod)
{
    RandomStream stream;
    stream.Seed(0xDEADBEEFu);
    for (std::uint64_t steps = 1; steps <= 300; ++steps) {
        stream.Next();
        ASSERT_EQ(StepsAhead(0xDEADBEEFu, steps), stream.State()) << steps;
    }
    // Returning after 2^32 steps but not after 2^31 shows that the cycle has exactly 2^32 states.
    EXPECT_EQ(StepsAhead(0xDEADBEEFu, std::uint64_t { 1 } << 32), 0xDEADBEEFu);
    EXPECT_NE(StepsAhead(0xDEADBEEFu, std::uint64_t { 1 } << 31), 0xDEADBEEFu);
}

TEST(DeriveKeyState, EmptyPasswordKeepsTheStartValueAndSeedsWithIt)
{
    // The stream starts elsewhere, so the checks below need the derivation to reseed it.
    RandomStream stream;
    stream.Seed(99);
    stream.Next();
    EXPECT_EQ(DeriveKeyState(stream, 0xCAFEF00Du, ""), 0xCAFEF00Du);
    EXPECT_EQ(stream.State(), 0xCAFEF00Du);

    RandomStream fresh;
    fresh.Seed(0xCAFEF00Du);
    EXPECT_EQ(stream.Next(), fresh.Next());
}

TEST(DeriveKeyState, LowBytesCountTheirDraws)
{
    for (std::uint32_t byte : { 0x01u, 0x02u, 0x41u, 0x7Fu }) {
        RandomStream counted;
        counted.Seed(12345);
        std::uint32_t lastDraw = 0;
        for (std::uint32_t i = 0; i < byte; ++i) {
            lastDraw = counted.Next();
        }
        RandomStream stream;
        EXPECT_EQ(DeriveKeyState(stream, 12345, std::string(1, static_cast<char>(byte))), lastDraw) << byte;
    }
}

TEST(DeriveKeyState, ZeroByteLeavesTheKeyStateAlone)
{
    RandomStream stream;
    // A plain literal would end at its first zero byte, hence the count constructor.
    EXPECT_EQ(DeriveKeyState(stream, 0xABCDEF01u, std::string(3, '\0')), 0xABCDEF01u);
}

TEST(DeriveKeyState, Byte80GivesTheDrawOfTheState128StepsBack)
{
    // 0x80 asks for 2^32 - 128 draws: the key state is the draw of the state 128 steps back.
    const std::uint32_t seed = 0x0BADC0DEu;
    RandomStream stream;
    const std::uint32_t keyState = DeriveKeyState(stream, seed, "\x80");
    const std::uint32_t before = StepsAhead(seed, (std::uint64_t { 1 } << 32) - 128);
    EXPECT_EQ(keyState, RandomStream::DrawOf(before));
    EXPECT_EQ(StepsAhead(before, 128), seed);
    EXPECT_EQ(stream.State(), keyState);
}

struct FoldCase {
    const char* name;
    std::uint32_t startValue;
    std::string password;
};

void PrintTo(const FoldCase& fold, std::ostream* out)
{
    *out << fold.name;
}

class DeriveKeyStateFold : public testing::TestWithParam<FoldCase> { };

TEST_P(DeriveKeyStateFold, MatchesCountingEveryDraw)
{
    RandomStream stream;
    const std::uint32_t keyState = DeriveKeyState(stream, GetParam().startValue, GetParam().password);
    EXPECT_EQ(keyState, FoldByCounting(GetParam().startValue, GetParam().password));
    EXPECT_EQ(stream.State(), keyState);

    RandomStream again;
    EXPECT_EQ(DeriveKeyState(again, GetParam().startValue, GetParam().password), keyState);
}

// Counts up from 0x80 and wraps after 0xFF: 50 bytes end at 0xB1, and 128 cover the upper half
// once.
std::string HighBytes(std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += static_cast<char>(0x80 + i % 0x80);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Passwords, DeriveKeyStateFold,
    testing::Values(FoldCase { "Byte80", 7, "\x80" }, FoldCase { "Byte81", 7, "\x81" },
        FoldCase { "Byte82", 7, "\x82" }, FoldCase { "ByteC0", 0xFFFFFFFFu, "\xC0" },
        FoldCase { "ByteFE", 0x80000000u, "\xFE" }, FoldCase { "ByteFF", 0, "\xFF" },
        FoldCase { "Ascii", 0x7A3C5E19u, "password123" },
        FoldCase { "ShiftJis", 0x7A3C5E19u, "\x88\xC3\x8D\x86\x89\xBB\xB1\xB2" },
        FoldCase { "FiftyHighBytes", 0x7A3C5E19u, HighBytes(50) },
        FoldCase { "WholeByteRange", 0x13579BDFu, HighBytes(128) + "\x01\x7F~ " + std::string(1, '\0') + "z" }),
    [](const testing::TestParamInfo<FoldCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace vellora
