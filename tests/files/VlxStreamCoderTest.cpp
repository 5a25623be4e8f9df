#include "files/jobs/VlxStreamCoder.h"
#include "tests/files/FileJobsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// The stream coder against the golden file and the file jobs, and what it writes before the head
// is known to fit the password: nothing.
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
    // How many times the coder wrote, and read after its input had ended.
    std::size_t writes = 0;
    std::size_t readsPastTheEnd = 0;
};

// Runs the coder over the input held in memory.
Coded RunOver(StreamCoder& coder, const Bytes& input)
{
    Coded coded;
    std::size_t at = 0;
    const StreamRead read = [&](std::span<std::uint8_t> buffer) {
        coded.readsPastTheEnd += at == input.size() ? 1 : 0;
        const std::size_t count = std::min(buffer.size(), input.size() - at);
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(at), count, buffer.begin());
        at += count;
        return count;
    };
    coded.accepted = coder.Run(read, [&](std::span<const std::uint8_t> bytes) {
        ++coded.writes;
        coded.output.insert(coded.output.end(), bytes.begin(), bytes.end());
    });
    return coded;
}

TEST(VlxStreamCoder, WritesAndReadsTheGoldenFile)
{
    const Secret password = GoldenPassword();
    const auto encryption = VlxStreamCoder::Encryption(password.View(), GoldenSeconds);
    const Coded encrypted = RunOver(*encryption, Golden("golden.txt"));
    EXPECT_TRUE(encrypted.accepted);
    EXPECT_TRUE(encrypted.output == Golden("golden.txt.VLX"));

    const auto decryption = VlxStreamCoder::Decryption(password);
    const Coded decrypted = RunOver(*decryption, Golden("golden.txt.VLX"));
    EXPECT_TRUE(decrypted.accepted);
    EXPECT_TRUE(decrypted.output == Golden("golden.txt"));
}

// Another password is found at the head, and nothing at all is written; so is an input shorter
// than a head, as such a file is. The head alone is an empty body.
TEST(VlxStreamCoder, WritesNothingWithAnotherPasswordOrNoWholeHead)
{
    const Bytes encrypted = Golden("golden.txt.VLX");
    const Secret otherPassword("not the password");
    const Coded other = RunOver(*VlxStreamCoder::Decryption(otherPassword), encrypted);
    EXPECT_FALSE(other.accepted);
    EXPECT_EQ(other.writes, 0u);

    const Secret password = GoldenPassword();
    for (std::size_t length = 0; length < CipherFileHeader::Size; ++length) {
        const Coded cut
            = RunOver(*VlxStreamCoder::Decryption(password), Bytes(encrypted.begin(), encrypted.begin() + length));
        EXPECT_FALSE(cut.accepted) << length;
        EXPECT_EQ(cut.writes, 0u) << length;
    }
    const Coded headOnly = RunOver(
        *VlxStreamCoder::Decryption(password), Bytes(encrypted.begin(), encrypted.begin() + CipherFileHeader::Size));
    EXPECT_TRUE(headOnly.accepted);
    EXPECT_TRUE(headOnly.output.empty());
}

class VlxStreamCoderLengths : public JobFixture, public testing::WithParamInterface<std::size_t> { };

// A stream gives the bytes that the file job gives the same file at the same second, and reads
// no further once its input has ended.
TEST_P(VlxStreamCoderLengths, MatchTheFileJobs)
{
    const Bytes plain = PatternBytes(GetParam(), 11);
    WriteBytes(folder / "plain", plain);
    ASSERT_EQ(Encrypt(folder / "plain").outcome, JobOutcome::Completed);
    const Bytes file = ReadBytes(folder / "plain.VLX");

    const Coded encrypted = RunOver(*VlxStreamCoder::Encryption(Password, SecondZero()), plain);
    EXPECT_TRUE(encrypted.output == file);
    EXPECT_LE(encrypted.readsPastTheEnd, 1u);
    const Secret password(Password);
    const Coded decrypted = RunOver(*VlxStreamCoder::Decryption(password), file);
    EXPECT_TRUE(decrypted.accepted);
    EXPECT_TRUE(decrypted.output == plain);
    EXPECT_LE(decrypted.readsPastTheEnd, 1u);
}

// Around the block and around the coder's own reads of 256 KiB.
INSTANTIATE_TEST_SUITE_P(
    Lengths, VlxStreamCoderLengths, testing::Values(0, 1, 4095, 4096, 4097, 3 * 4096 + 77, 64 * 4096, 64 * 4096 + 1));

} // namespace
} // namespace vellora::test
