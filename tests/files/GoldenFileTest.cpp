/*
 * Holds the cipher to a fixed pair of plain and encrypted files, first engine by engine at block
 * level and then through the complete jobs. The engine tests take the stream from the golden head
 * and run the blocks through it in file order, in both directions. The job tests write one file of
 * the pair into a temporary folder and compare the result with the other. Unlike a round trip,
 * this also catches a change that alters scrambling and unscrambling alike.
 */
#include "cipher/BlockScrambler.h"
#include "files/format/CipherFileHeader.h"
#include "tests/files/FileJobsFixture.h"
#include "tests/support/EngineNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

// A file of several blocks with a short last one, made once by golden/make_golden.py from the
// written rules alone; every engine and both jobs must agree with it byte for byte.
namespace vellora::test {
namespace {

constexpr std::size_t BlockSize = 4096;
// The second within the minute at which the golden file's job started.
constexpr int GoldenSeconds = 37;

std::string GoldenPath(const std::string& name)
{
    return std::string(VELLORA_GOLDEN_DIR) + "/" + name;
}

// The three files are read anew for each test object. The password is taken byte for byte, so a
// line break at the end of its file would be part of it.
struct Golden {
    Bytes plain = ReadBytes(GoldenPath("golden.txt"));
    Bytes encrypted = ReadBytes(GoldenPath("golden.txt.VLX"));
    std::string password = [] {
        const Bytes bytes = ReadBytes(GoldenPath("golden.password"));
        return std::string(bytes.begin(), bytes.end());
    }();
};

class GoldenFileEngine : public testing::TestWithParam<SlotEngine> {
protected:
    void SetUp() override
    {
        // Engines can depend on the processor, so one that cannot run here is skipped and does not
        // count as a failure.
        if (!EngineRuns(GetParam(), BlockSize)) {
            GTEST_SKIP() << "this processor does not run the engine";
        }
        // Three full blocks and one of 1000 bytes make 13288 plain bytes, and the head brings the
        // encrypted file to 13294. A failure here keeps the test body from running on files of the
        // wrong size.
        ASSERT_EQ(golden.plain.size(), 3 * BlockSize + 1000);
        ASSERT_EQ(golden.encrypted.size(), golden.plain.size() + CipherFileHeader::Size);
    }

    // The stream as the head leaves it for the first block.
    RandomStream StreamAfterTheHead() const
    {
        const auto head = std::span(golden.encrypted).first<CipherFileHeader::Size>();
        RandomStream stream;
        // Check does two things: it verifies the password and moves the stream to where the body
        // begins, so it cannot be left out even when the password is known to be right. EXPECT is
        // used because ASSERT does not compile in a function that returns a value.
        EXPECT_TRUE(CipherFileHeader::Parse(head).Check(stream, golden.password));
        return stream;
    }

    // Runs the engine over the blocks of `from` in order on one stream.
    template <typename Transform> Bytes EveryBlock(std::span<const std::uint8_t> from, Transform transform) const
    {
        // Each call starts from a new stream, while the blocks within a call share it. A block's
        // result depends on the blocks before it, so they cannot be reordered or run in parallel
        // here.
        RandomStream stream = StreamAfterTheHead();
        Bytes to(from.size());
        for (std::size_t offset = 0; offset < from.size(); offset += BlockSize) {
            const std::size_t length = std::min(BlockSize, from.size() - offset);
            transform(GetParam(), stream, from.subspan(offset, length), std::span(to).subspan(offset, length));
        }
        return to;
    }

    Golden golden;
};

TEST_P(GoldenFileEngine, UnscramblesTheBodyToThePlainFile)
{
    const auto body = std::span<const std::uint8_t>(golden.encrypted).subspan(CipherFileHeader::Size);
    EXPECT_EQ(EveryBlock(body, UnscrambleBlockWith), golden.plain);
}

// The stream obtained by checking the head also serves for scrambling, so checking a head must
// leave the same state as creating it did.
TEST_P(GoldenFileEngine, ScramblesThePlainFileToTheBody)
{
    const Bytes body(golden.encrypted.begin() + CipherFileHeader::Size, golden.encrypted.end());
    EXPECT_EQ(EveryBlock(golden.plain, ScrambleBlockWith), body);
}

INSTANTIATE_TEST_SUITE_P(Engines, GoldenFileEngine, testing::ValuesIn(AllEngines),
    [](const testing::TestParamInfo<SlotEngine>& engine) { return EngineName(engine.param); });

class GoldenFileJobs : public JobFixture {
protected:
    Golden golden;
    // Hides the folder of the base fixture. The jobs are given full paths, so they work in
    // whichever folder the path names.
    TemporaryFolder folder;
};

TEST_F(GoldenFileJobs, DecryptFileGivesThePlainFile)
{
    const std::string source = folder / "golden.txt.VLX";
    WriteBytes(source, golden.encrypted);
    const JobResult result = Decrypt(source, golden.password);
    EXPECT_EQ(result.outcome, JobOutcome::Completed);
    EXPECT_EQ(result.outputPath, folder / "golden.txt");
    EXPECT_EQ(ReadBytes(folder / "golden.txt"), golden.plain);
}

TEST_F(GoldenFileJobs, EncryptFileStartedInTheSameSecondGivesTheGoldenFile)
{
    const std::string source = folder / "golden.txt";
    WriteBytes(source, golden.plain);
    // Calls the job directly because the fixture's helper starts at second 0, and the golden bytes
    // come out only for a start at second 37.
    const JobResult result
        = EncryptFile(source, JobSettings { Secret(golden.password), false }, sink, [] { return GoldenSeconds; });
    EXPECT_EQ(result.outputPath, folder / "golden.txt.VLX");
    EXPECT_EQ(ReadBytes(folder / "golden.txt.VLX"), golden.encrypted);
}

} // namespace
} // namespace vellora::test
