#include "files/VlxStreamCoder.h"
#include "tests/files/FileJobsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// The stream coder against the golden file and the file jobs, fed in pieces that fall anywhere
// in the head and the blocks, as reads of a pipe fall.
namespace vellora::test {
namespace {

constexpr int GoldenSeconds = 37;

Bytes Golden(const std::string& name)
{
    return ReadBytes(std::string(VELLORA_GOLDEN_DIR) + "/" + name);
}

Secret GoldenPassword()
{
    return Secret(std::span<const std::uint8_t>(Golden("golden.password")));
}

struct Coded {
    bool accepted = true;
    Bytes output;
};

// Feeds the input in pieces of the given size (the last one shorter), then finishes.
Coded Feed(StreamCoder& coder, const Bytes& input, std::size_t pieceSize)
{
    Coded coded;
    for (std::size_t at = 0; at < input.size() && coded.accepted; at += pieceSize) {
        const std::size_t size = std::min(pieceSize, input.size() - at);
        coded.accepted = coder.Take(std::span(input).subspan(at, size), coded.output);
    }
    coded.accepted = coded.accepted && coder.Finish(coded.output);
    return coded;
}

class VlxStreamCoderPieces : public testing::TestWithParam<std::size_t> { };

TEST_P(VlxStreamCoderPieces, WriteAndReadTheGoldenFile)
{
    const Secret password = GoldenPassword();
    const auto encryption = VlxStreamCoder::Encryption(password.View(), GoldenSeconds);
    const Coded encrypted = Feed(*encryption, Golden("golden.txt"), GetParam());
    EXPECT_TRUE(encrypted.accepted);
    EXPECT_TRUE(encrypted.output == Golden("golden.txt.VLX"));

    const auto decryption = VlxStreamCoder::Decryption(password);
    const Coded decrypted = Feed(*decryption, Golden("golden.txt.VLX"), GetParam());
    EXPECT_TRUE(decrypted.accepted);
    EXPECT_TRUE(decrypted.output == Golden("golden.txt"));
}

// Another password is found at the head, however it comes in, and nothing at all is released.
TEST_P(VlxStreamCoderPieces, ReleaseNothingWithAnotherPassword)
{
    const Secret otherPassword("not the password");
    const auto decryption = VlxStreamCoder::Decryption(otherPassword);
    const Coded decrypted = Feed(*decryption, Golden("golden.txt.VLX"), GetParam());
    EXPECT_FALSE(decrypted.accepted);
    EXPECT_TRUE(decrypted.output.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, VlxStreamCoderPieces, testing::Values(1, 5, 7, 4095, 4096, 4102, 1 << 20),
    [](const testing::TestParamInfo<std::size_t>& size) { return std::to_string(size.param); });

class VlxStreamCoderLengths : public JobFixture, public testing::WithParamInterface<std::size_t> { };

// A stream gives the bytes that the file job gives the same file at the same second.
TEST_P(VlxStreamCoderLengths, MatchTheFileJobs)
{
    const Bytes plain = PatternBytes(GetParam(), 11);
    WriteBytes(folder / "plain", plain);
    ASSERT_EQ(Encrypt(folder / "plain").outcome, JobOutcome::Completed);
    const Bytes file = ReadBytes(folder / "plain.VLX");

    const auto encryption = VlxStreamCoder::Encryption(Password, SecondZero());
    EXPECT_TRUE(Feed(*encryption, plain, 3000).output == file);
    const Secret password(Password);
    const auto decryption = VlxStreamCoder::Decryption(password);
    const Coded decrypted = Feed(*decryption, file, 3000);
    EXPECT_TRUE(decrypted.accepted);
    EXPECT_TRUE(decrypted.output == plain);
}

INSTANTIATE_TEST_SUITE_P(Lengths, VlxStreamCoderLengths, testing::Values(0, 1, 4095, 4096, 4097, 3 * 4096 + 77));

// Fewer bytes than a head fail its check, as such a file does; the head alone is an empty body.
TEST(VlxStreamCoder, InputShorterThanAHeadIsAnotherPassword)
{
    const Bytes encrypted = Golden("golden.txt.VLX");
    const Secret password = GoldenPassword();
    for (std::size_t length = 0; length < CipherFileHeader::Size; ++length) {
        const auto decryption = VlxStreamCoder::Decryption(password);
        EXPECT_FALSE(Feed(*decryption, Bytes(encrypted.begin(), encrypted.begin() + length), 1).accepted) << length;
    }
    const auto decryption = VlxStreamCoder::Decryption(password);
    const Coded headOnly = Feed(*decryption, Bytes(encrypted.begin(), encrypted.begin() + CipherFileHeader::Size), 1);
    EXPECT_TRUE(headOnly.accepted);
    EXPECT_TRUE(headOnly.output.empty());
}

} // namespace
} // namespace vellora::test
