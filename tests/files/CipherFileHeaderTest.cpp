/*
 * Checks the six bytes at the head of a legacy file: a seed in four little-endian bytes, then two
 * masked check bytes. Creating a header and checking one both bring a random stream to the same
 * state from the seed and password, and the body is scrambled or restored with that same stream.
 * The header step therefore has to come first on either side.
 */
#include "files/format/CipherFileHeader.h"

#include "cipher/BlockScrambler.h"
#include "cipher/KeyDerivation.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace vellora {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CipherFileHeaderTest, WorkedExampleBothWays)
{
    const Bytes plain { 'a', 'b', 'c', 'd', 'e' };
    RandomStream writer;
    const CipherFileHeader header = CipherFileHeader::Create(writer, "", 0);
    const auto head = header.Serialize();
    EXPECT_EQ(Bytes(head.begin(), head.end()), (Bytes { 0x26, 0x00, 0x00, 0x00, 'V' ^ 0xA2, 'L' ^ 0xA2 }));
    Bytes body(plain.size());
    ScrambleBlock(writer, plain, body);
    EXPECT_EQ(body, (Bytes { 0xD1, 0x96, 0xFF, 0xCE, 0xCA }));

    RandomStream reader;
    // Besides testing the password, this leaves the reader where the writer stood after Create;
    // unscrambling with a fresh stream would not restore the text.
    ASSERT_TRUE(CipherFileHeader::Parse(head).Check(reader, ""));
    Bytes restored(body.size());
    UnscrambleBlock(reader, body, restored);
    EXPECT_EQ(restored, plain);
}

TEST(CipherFileHeaderTest, SeedsAreTheSixtyFirstDrawsOfTheSeconds)
{
    std::set<std::uint32_t> seeds;
    for (int second = 0; second < 60; ++second) {
        RandomStream stream;
        const auto head = CipherFileHeader::Create(stream, "pw", second).Serialize();
        // Both bounds are reached: second 0 gives 38, the 0x26 of the worked example, and second
        // 59 gives 231.
        EXPECT_GE(head[0], 38);
        EXPECT_LE(head[0], 231);
        EXPECT_EQ(head[1] | head[2] | head[3], 0) << second;
        seeds.insert(head[0]);
    }
    EXPECT_EQ(seeds.size(), 60u);
    RandomStream last;
    EXPECT_EQ(CipherFileHeader::Create(last, "", 59).headerSeed, 231u);
}

TEST(CipherFileHeaderTest, CheckBytesAlwaysXorToTheConstantsXor)
{
    for (const std::string& password :
        std::vector<std::string> { "", "a", "password", "\x83\x70\x83\x58", std::string(300, '\xFF') }) {
        for (int second : { 0, 17, 59 }) {
            RandomStream stream;
            const CipherFileHeader header = CipherFileHeader::Create(stream, password, second);
            // Both bytes are masked with the same byte, which cancels out: (a ^ m) ^ (b ^ m) = a ^
            // b.
            EXPECT_EQ(header.checkBytes[0] ^ header.checkBytes[1], CheckConstant[0] ^ CheckConstant[1]);
            RandomStream reader;
            EXPECT_TRUE(header.Check(reader, password));
        }
    }
}

TEST(CipherFileHeaderTest, EmptyPasswordMasksWithTheFirstDrawAfterTheSeed)
{
    RandomStream stream;
    const CipherFileHeader header = CipherFileHeader::Create(stream, "", 42);
    RandomStream plain;
    // With an empty password nothing is mixed in after seeding, so the next draw is the mask
    // itself.
    plain.Seed(header.headerSeed);
    const auto mask = static_cast<std::uint8_t>(plain.Next() & 0xFF);
    EXPECT_EQ(header.checkBytes[0], CheckConstant[0] ^ mask);
    EXPECT_EQ(header.checkBytes[1], CheckConstant[1] ^ mask);
}

TEST(CipherFileHeaderTest, WrongPasswordDoesNotMatch)
{
    RandomStream stream;
    // The mask is a single byte, so two passwords can share one. The fixed second fixes the seed
    // and keeps this outcome the same on every run.
    const CipherFileHeader header = CipherFileHeader::Create(stream, "right", 5);
    RandomStream reader;
    EXPECT_FALSE(header.Check(reader, "wrong"));
}

TEST(CipherFileHeaderTest, StoredSeedIsLittleEndianAndUsedInFull)
{
    // The fourth byte is the highest: 26 00 00 01 reads as 0x01000026.
    const std::array<std::uint8_t, 6> head { 0x26, 0x00, 0x00, 0x01, 0x11, 0x22 };
    const CipherFileHeader parsed = CipherFileHeader::Parse(head);
    EXPECT_EQ(parsed.headerSeed, 0x01000026u);
    EXPECT_EQ(parsed.Serialize(), head);

    // A head whose check bytes fit the full seed, and would not fit its low byte alone.
    auto maskFor = [](std::uint32_t seed) {
        RandomStream stream;
        DeriveKeyState(stream, seed, "pw");
        return static_cast<std::uint8_t>(stream.Next() & 0xFF);
    };
    // If both seeds gave the same mask, the last check could not tell the full seed from its low
    // byte.
    ASSERT_NE(maskFor(0x01000026u), maskFor(0x26u));
    CipherFileHeader full;
    full.headerSeed = 0x01000026u;
    full.checkBytes = { static_cast<std::uint8_t>(CheckConstant[0] ^ maskFor(full.headerSeed)),
        static_cast<std::uint8_t>(CheckConstant[1] ^ maskFor(full.headerSeed)) };
    RandomStream reader;
    EXPECT_TRUE(CipherFileHeader::Parse(full.Serialize()).Check(reader, "pw"));
}

} // namespace
} // namespace vellora
