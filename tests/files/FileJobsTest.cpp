/*
 * Runs whole encrypt and decrypt jobs on real files in a temporary folder and checks the bytes
 * written, the progress events, the outcome or error, and which names are left behind. A typical
 * test writes a plain file, encrypts it to the same path with ".VLX" added, removes the plain file
 * and decrypts, so that what is then read can have come from no other place. The jobs report to
 * one shared sink, so a test that looks at a second job's events clears it in between. Failure
 * tests compare the folder's names as well, which shows a leftover partial output as readily as a
 * missing source.
 */
#include "files/jobs/FileJobs.h"

#include "cipher/BlockScrambler.h"
#include "files/format/CipherFileHeader.h"
#include "files/io/FileError.h"
#include "texts/UserTexts.h"

#include "FileJobsFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora {
namespace {

using test::Bytes;
using test::Password;
using test::RangeThen;
using FileJobsTest = test::JobFixture;

// The eleven output bytes are a head of six, whose last two are 'V' and 'L' each XORed with 0xA2,
// and then five scrambled bytes for the five plain ones. The body is not padded to a block.
TEST_F(FileJobsTest, WorkedExampleThroughBothJobs)
{
    const std::string plain = folder / "abc.txt";
    test::WriteBytes(plain, { 'a', 'b', 'c', 'd', 'e' });
    const JobResult encrypted = Encrypt(plain, "");
    EXPECT_EQ(encrypted.outcome, JobOutcome::Completed);
    EXPECT_EQ(encrypted.outputPath, plain + ".VLX");
    EXPECT_EQ(test::ReadBytes(plain + ".VLX"),
        (Bytes { 0x26, 0x00, 0x00, 0x00, 'V' ^ 0xA2, 'L' ^ 0xA2, 0xD1, 0x96, 0xFF, 0xCE, 0xCA }));

    ASSERT_EQ(unlink(plain.c_str()), 0);
    const JobResult decrypted = Decrypt(plain + ".VLX", "");
    EXPECT_EQ(decrypted.outcome, JobOutcome::Completed);
    EXPECT_EQ(decrypted.outputPath, plain);
    EXPECT_EQ(test::ReadBytes(plain), (Bytes { 'a', 'b', 'c', 'd', 'e' }));
}

// The head and the stream depend on the password and on the second at which the job starts, so
// with both held fixed the second run must reproduce the first file, which it replaces.
TEST_F(FileJobsTest, SameSecondGivesTheSameFile)
{
    const std::string plain = folder / "same";
    test::WriteBytes(plain, test::PatternBytes(5000));
    Encrypt(plain);
    const Bytes first = test::ReadBytes(plain + ".VLX");
    Encrypt(plain);
    EXPECT_EQ(test::ReadBytes(plain + ".VLX"), first);
}

class RoundTripTest : public FileJobsTest, public ::testing::WithParamInterface<std::size_t> { };

TEST_P(RoundTripTest, DecryptingGivesThePlainFileBack)
{
    const std::size_t length = GetParam();
    const std::string plain = folder / "data.bin";
    const Bytes content = test::PatternBytes(length, static_cast<std::uint32_t>(length));
    test::WriteBytes(plain, content);
    Encrypt(plain);
    const Bytes encrypted = test::ReadBytes(plain + ".VLX");
    ASSERT_EQ(encrypted.size(), length + 6);
    // A very short body may come out equal to its plain bytes: an empty one must, and a single
    // byte can by chance. From 16 bytes on, equality would mean that nothing was scrambled.
    if (length >= 16) {
        EXPECT_NE(Bytes(encrypted.begin() + 6, encrypted.end()), content);
    }

    ASSERT_EQ(unlink(plain.c_str()), 0);
    Decrypt(plain + ".VLX");
    EXPECT_EQ(test::ReadBytes(plain), content);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "data.bin", "data.bin.VLX" }));
}

// The lengths sit just below, at and just above one block (4096) and sixteen blocks (65536).
// 409600 is exactly 100 blocks, and 2625535 is 2.5 MiB plus 4095, which goes past the 2 MiB ring
// and ends in a block one byte short.
INSTANTIATE_TEST_SUITE_P(
    Lengths, RoundTripTest, ::testing::Values(0, 1, 4095, 4096, 4097, 65535, 65536, 65537, 200000, 409600, 2625535));

// The file is read and written in larger pieces than the cipher's blocks; the body must still be
// every 4096-byte block scrambled in turn from the one stream, the last block holding the rest.
class BlockByBlockTest : public FileJobsTest, public ::testing::WithParamInterface<std::size_t> { };

TEST_P(BlockByBlockTest, BodyIsEachBlockScrambledInTurn)
{
    const std::size_t length = GetParam();
    const std::string plain = folder / "blocks";
    const Bytes content = test::PatternBytes(length, 3);
    test::WriteBytes(plain, content);
    Encrypt(plain);

    // One stream has to serve the head and then every block: creating the head leaves it in the
    // state from which the first block is scrambled. A fresh stream for the body, or blocks taken
    // out of order, would give other bytes.
    RandomStream stream;
    const auto head = CipherFileHeader::Create(stream, Password, test::SecondZero()).Serialize();
    Bytes expected(head.begin(), head.end());
    // For 4097 bytes this makes two blocks, 4096 bytes at offset 0 and 1 byte at offset 4096. The
    // short block is scrambled at its own length.
    for (std::size_t offset = 0; offset < length; offset += 4096) {
        const std::size_t block = std::min<std::size_t>(4096, length - offset);
        Bytes scrambled(block);
        ScrambleBlock(stream, std::span(content).subspan(offset, block), scrambled);
        expected.insert(expected.end(), scrambled.begin(), scrambled.end());
    }
    EXPECT_EQ(test::ReadBytes(plain + ".VLX"), expected);
}

// The files are read in chunks of 256 KiB through a ring of 2 MiB: the longer lengths fill the ring
// and go round it, the first ending just where a chunk does, so that its last read finds nothing.
INSTANTIATE_TEST_SUITE_P(Lengths, BlockByBlockTest,
    ::testing::Values(4097, 65536, 65537, 3 * 65536 + 4095, std::size_t { 2 } << 20, (std::size_t { 5 } << 19) + 4095));

struct ProgressCase {
    std::size_t length;
    // Each position is the number of body bytes done so far divided by the step, rounded down.
    // Repeated values are kept, since a position is reported after each block whether it has moved
    // or not.
    std::vector<std::int64_t> positions; // the same for both jobs, before the closing 1
};

class ProgressTest : public FileJobsTest, public ::testing::WithParamInterface<ProgressCase> { };

// The same list serves both jobs because the six head bytes count towards the step but not towards
// the position. For 70,000 bytes the step is 700 either way (70006 / 100 is also 700), the first
// block gives 4096 / 700 = 5 and the short last one 70000 / 700 = 100.
TEST_P(ProgressTest, PositionsAfterEachBlockThenOne)
{
    const std::string plain = folder / "p";
    test::WriteBytes(plain, test::PatternBytes(GetParam().length));
    std::vector<std::int64_t> expected = GetParam().positions;
    expected.push_back(1);

    Encrypt(plain);
    EXPECT_EQ(sink.events, RangeThen(expected));

    sink.events.clear();
    Decrypt(plain + ".VLX");
    EXPECT_EQ(sink.events, RangeThen(expected));
}

// Fits a file of 409600 bytes: the step is 4096, one block, so each block moves the position by
// exactly one.
std::vector<std::int64_t> OneToHundred()
{
    std::vector<std::int64_t> positions;
    for (std::int64_t position = 1; position <= 100; ++position) {
        positions.push_back(position);
    }
    return positions;
}

// 600 whole blocks with a step of 6 blocks: block k is at k / 6.
std::vector<std::int64_t> SixHundredBlocks()
{
    // Blocks 1 to 5 give 0, blocks 6 to 11 give 1, and block 600 gives 100, so most positions are
    // reported six times in a row.
    std::vector<std::int64_t> positions;
    for (std::int64_t block = 1; block <= 600; ++block) {
        positions.push_back(block / 6);
    }
    return positions;
}

// Decryption divides by the whole file's length, head included: 106 bytes give step 1 as well.
// 70,000 bytes (step 700) end in a short block; 600 blocks go round the ring of chunks the files
// are read into and written from.
INSTANTIATE_TEST_SUITE_P(Lengths, ProgressTest,
    ::testing::Values(ProgressCase { 0, {} }, ProgressCase { 94, {} }, ProgressCase { 101, { 101 } },
        ProgressCase { 150, { 150 } }, ProgressCase { 409600, OneToHundred() },
        ProgressCase { 70000, { 5, 11, 17, 23, 29, 35, 40, 46, 52, 58, 64, 70, 76, 81, 87, 93, 99, 100 } },
        ProgressCase { 600 * 4096, SixHundredBlocks() }));

// Records like the fixture's sink, and when the job sets its range cuts the source to a size that
// takes a moment to read: the job has taken the length by then, so its step comes from a length
// beyond 32 bits without 4 GiB having to be read and written.
class ShrinkingSink : public test::RecordingSink {
public:
    ShrinkingSink(std::string file, off_t size)
        : path(std::move(file))
        , shrunkSize(size)
    {
    }

    void SetRange(int minimum, int maximum) override
    {
        // The range is recorded before the file is cut, so the event list starts as it does with
        // the plain recording sink. The cut goes through the path and reaches the same file that
        // the job already has open.
        RecordingSink::SetRange(minimum, maximum);
        if (truncate(path.c_str(), shrunkSize) != 0) {
            ADD_FAILURE() << "cannot shrink " << path;
        }
    }

private:
    std::string path;
    off_t shrunkSize;
};

TEST_F(FileJobsTest, StepOfASourceBeyondFourGibibytesIsTakenFromItsWholeLength)
{
    // Exactly 100 blocks, so a step worked out from the low 32 bits would show as positions 1 to
    // 100 instead of a row of zeros.
    constexpr off_t Body = 409600;
    // Cut to 32 bits this length would be 409600 (or 409606 with the head), whose step is 4096
    // and whose positions run 1 to 100; over the whole length every block is at 0.
    constexpr off_t Beyond32Bits = off_t { 1 } << 32;
    const std::string plain = folder / "big";
    const Bytes content = test::PatternBytes(Body);
    test::WriteBytes(plain, content);
    // Growing the file this way adds a hole instead of written data, so it takes almost no disk
    // space. The step becomes 4295376896 / 100 = 42953768, far more than the 409600 bytes left to
    // read after the cut, hence position 0 for each block.
    ASSERT_EQ(truncate(plain.c_str(), Beyond32Bits + Body), 0) << "the file system takes no sparse file";
    const std::vector<std::int64_t> everyBlockAtZero(Body / 4096, 0);

    // The shrinking is a change while the job reads, so each job fails at its end, after its
    // positions, and puts no output in place.
    ShrinkingSink encryptSink(plain, Body);
    const FileError changed = ErrorOf([&] {
        EncryptFile(plain, JobSettings { Secret(Password), false }, encryptSink, test::SecondZero);
    });
    EXPECT_EQ(changed.cause(), FileErrorCause::SharingViolation);
    // The closing 1 is absent because the job fails before it completes. A change that reported
    // completion before checking the source for changes would break this line.
    EXPECT_EQ(encryptSink.events, RangeThen(everyBlockAtZero));
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "big" }));

    const std::string encrypted = plain + ".VLX";
    // The first sink has already cut the source back to its 409600 bytes, so this ordinary
    // encryption gives a valid file to lengthen for the decrypting half. Lengthening leaves the
    // head at the front as it was, so the password still matches.
    Encrypt(plain);
    ASSERT_EQ(unlink(plain.c_str()), 0);
    ASSERT_EQ(truncate(encrypted.c_str(), Beyond32Bits + Body + 6), 0);
    ShrinkingSink decryptSink(encrypted, Body + 6);
    EXPECT_THROW(DecryptFile(encrypted, JobSettings { Secret(Password), false }, decryptSink), FileError);
    EXPECT_EQ(decryptSink.events, RangeThen(everyBlockAtZero));
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "big.VLX" }));
}

// The two sides of the threshold: a source of 100 bytes reports no position, while its encrypted
// file of 106 bytes has step 106 / 100 = 1. The position is then 100 and not 106, because it
// counts the body alone.
TEST_F(FileJobsTest, HundredBytesSetNoPositionWhenEncryptingButDecryptingDividesTheWholeFile)
{
    const std::string plain = folder / "h";
    test::WriteBytes(plain, test::PatternBytes(100));
    Encrypt(plain);
    EXPECT_EQ(sink.events, RangeThen({ 1 }));
    sink.events.clear();
    Decrypt(plain + ".VLX");
    EXPECT_EQ(sink.events, RangeThen({ 100, 1 }));
}

TEST_F(FileJobsTest, WrongPasswordWritesNothingAndKeepsTheSource)
{
    const std::string plain = folder / "secret.txt";
    test::WriteBytes(plain, test::PatternBytes(9000));
    Encrypt(plain, "right");
    ASSERT_EQ(unlink(plain.c_str()), 0);
    const Bytes encrypted = test::ReadBytes(plain + ".VLX");
    // Drops the events of the encryption, so that the list checked below belongs to the failed
    // decryption alone.
    sink.events.clear();

    const JobResult result = Decrypt(plain + ".VLX", "wrong", true);
    EXPECT_EQ(result.outcome, JobOutcome::WrongPassword);
    // The range is set before the password is found to be wrong, but no position follows it, not
    // even the closing 1. A wrong password is returned as an outcome and not thrown as a
    // FileError.
    EXPECT_EQ(sink.events, RangeThen({}));
    EXPECT_EQ(test::ReadBytes(plain + ".VLX"), encrypted);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "secret.txt.VLX" }));
}

// Five bytes cannot hold the six-byte head. This is reported like a failed password check, so
// callers have one outcome to handle for a file that cannot be opened with the password given.
TEST_F(FileJobsTest, FileShorterThanItsHeadIsAWrongPassword)
{
    test::WriteBytes(folder / "short.VLX", { 0x26, 0, 0, 0, 1 });
    EXPECT_EQ(Decrypt(folder / "short.VLX", "").outcome, JobOutcome::WrongPassword);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "short.VLX" }));
}

TEST_F(FileJobsTest, WrongPasswordMessageNamesTheFile)
{
    EXPECT_EQ(WrongPasswordMessage("/home/u/a.VLX"), "[/home/u/a.VLX]ﾌｧｲﾙのパスワードが違います");
    EXPECT_EQ(WrongPasswordMessage("/home/u/%1.VLX"), FillText(UserTexts::WrongPassword, { "/home/u/%1.VLX" }));
}

TEST_F(FileJobsTest, ExistingOutputsAreReplacedBothWays)
{
    const std::string plain = folder / "r.txt";
    const Bytes content = test::PatternBytes(5000);
    test::WriteBytes(plain, content);
    // The old output is longer than the new one, 20000 bytes against 5006, so writing over it
    // without dropping its tail would show in the size. The decryption below covers the opposite
    // case, where 3 old bytes give way to 5000.
    test::WriteBytes(plain + ".VLX", Bytes(20000, 7));
    Encrypt(plain);
    EXPECT_EQ(test::ReadBytes(plain + ".VLX").size(), 5006u);

    test::WriteBytes(plain, Bytes(3, 9));
    Decrypt(plain + ".VLX");
    EXPECT_EQ(test::ReadBytes(plain), content);
}

TEST_F(FileJobsTest, SourceWithoutANameOfItsOwnIsASharingViolation)
{
    ASSERT_EQ(mkdir((folder / "box.old").c_str(), 0755), 0);
    test::WriteBytes(folder / "plain", test::PatternBytes(50));
    Encrypt(folder / "plain");
    // Three names from which no output name can be had: no extension at all, a dot that belongs to
    // the folder and not to the file, and an extension with nothing before it.
    for (const std::string& name : { std::string("sealed"), std::string("box.old/sealed"), std::string(".VLX") }) {
        const std::string path = folder / name;
        ASSERT_EQ(link((folder / "plain.VLX").c_str(), path.c_str()), 0);
        const Bytes before = test::ReadBytes(path);
        const auto namesBefore = folder.Names();

        // The password is checked before the output name is worked out, so a wrong one gives the
        // ordinary outcome even for these names. The right password then leads to the error below.
        EXPECT_EQ(Decrypt(path, "wrong").outcome, JobOutcome::WrongPassword) << name;
        const FileError error = ErrorOf([&] { Decrypt(path); });
        EXPECT_EQ(error.cause(), FileErrorCause::SharingViolation) << name;
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(test::ReadBytes(path), before);
        EXPECT_EQ(folder.Names(), namesBefore);
    }
}

// The source and the output have different paths here but are one file, so comparing path strings
// would miss the clash and writing the output could destroy the source. The error names the
// output's path, not the source's.
TEST_F(FileJobsTest, OutputThatIsTheSourceThroughALinkIsASharingViolation)
{
    const Bytes content = test::PatternBytes(6000);
    test::WriteBytes(folder / "a", content);
    ASSERT_EQ(link((folder / "a").c_str(), (folder / "a.VLX").c_str()), 0);
    const FileError hard = ErrorOf([&] { Encrypt(folder / "a"); });
    EXPECT_EQ(hard.cause(), FileErrorCause::SharingViolation);
    EXPECT_EQ(hard.path(), folder / "a.VLX");
    EXPECT_EQ(test::ReadBytes(folder / "a"), content);

    // Removes one of the two hard links; the content stays reachable as "a" and can be encrypted
    // normally for the symbolic link half.
    ASSERT_EQ(unlink((folder / "a.VLX").c_str()), 0);
    Encrypt(folder / "a");
    const Bytes encrypted = test::ReadBytes(folder / "a.VLX");
    ASSERT_EQ(unlink((folder / "a").c_str()), 0);
    // The target is relative and is resolved from the folder that holds the link, so "a", the name
    // the decrypted output would take, leads back to the encrypted source.
    ASSERT_EQ(symlink("a.VLX", (folder / "a").c_str()), 0);
    const FileError soft = ErrorOf([&] { Decrypt(folder / "a.VLX"); });
    EXPECT_EQ(soft.cause(), FileErrorCause::SharingViolation);
    EXPECT_EQ(soft.path(), folder / "a");
    EXPECT_EQ(test::ReadBytes(folder / "a.VLX"), encrypted);
}

TEST_F(FileJobsTest, TimesAreCarriedOverToTheNanosecond)
{
    const std::string plain = folder / "t";
    test::WriteBytes(plain, test::PatternBytes(7000));
    // The first entry is the access time and the second the modification time. They differ in both
    // seconds and nanoseconds, so swapping them or rounding to a coarser unit would be noticed.
    const timespec times[2] = { { 1700000000, 123456789 }, { 1600000000, 987654321 } };
    ASSERT_EQ(utimensat(AT_FDCWD, plain.c_str(), times, 0), 0);

    // Both files are looked at after the job, so the source's access time is compared as the job
    // left it. A failed ASSERT in here ends the lambda, not the test that calls it.
    auto expectSameTimes = [](const std::string& from, const std::string& to) {
        struct stat source { };
        struct stat output { };
        ASSERT_EQ(stat(from.c_str(), &source), 0);
        ASSERT_EQ(stat(to.c_str(), &output), 0);
        EXPECT_EQ(output.st_mtim.tv_sec, source.st_mtim.tv_sec);
        EXPECT_EQ(output.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
        EXPECT_EQ(output.st_atim.tv_sec, source.st_atim.tv_sec);
        EXPECT_EQ(output.st_atim.tv_nsec, source.st_atim.tv_nsec);
    };
    Encrypt(plain);
    expectSameTimes(plain, plain + ".VLX");
    // Checks the output against the literal values too, since the comparison above would also pass
    // if the job had changed the source's times and the output's alike.
    struct stat output { };
    ASSERT_EQ(stat((plain + ".VLX").c_str(), &output), 0);
    EXPECT_EQ(output.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(output.st_mtim.tv_nsec, 987654321);

    ASSERT_EQ(unlink(plain.c_str()), 0);
    Decrypt(plain + ".VLX");
    expectSameTimes(plain + ".VLX", plain);
}

class PermissionTest : public FileJobsTest, public ::testing::WithParamInterface<mode_t> { };

TEST_P(PermissionTest, OutputTakesTheSourcesPermissionBits)
{
    const std::string plain = folder / "m";
    test::WriteBytes(plain, test::PatternBytes(10));
    ASSERT_EQ(chmod(plain.c_str(), GetParam()), 0);
    // With a mask of 0 nothing is taken away from the mode of the new file, so bits beyond the
    // source's would show. The decryption below runs under the normal mask and must still match
    // exactly: with a mask of 022, a file merely created as 0666 would end up as 0644.
    const mode_t previous = umask(0);
    Encrypt(plain);
    umask(previous);
    struct stat status { };
    ASSERT_EQ(stat((plain + ".VLX").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, GetParam());

    ASSERT_EQ(unlink(plain.c_str()), 0);
    Decrypt(plain + ".VLX");
    ASSERT_EQ(stat(plain.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, GetParam());
}

// 0444 is the awkward one: the output must be written in full and still end up read-only.
INSTANTIATE_TEST_SUITE_P(Modes, PermissionTest, ::testing::Values(0600, 0640, 0444, 0755, 0666));

// A missing file in an existing folder is NotFound, while a missing folder on the way is BadPath.
// The empty event list shows that the source has to open before the job sets a range on its sink.
TEST_F(FileJobsTest, MissingSourceCreatesNothing)
{
    const FileError missing = ErrorOf([&] { Encrypt(folder / "absent"); });
    EXPECT_EQ(missing.cause(), FileErrorCause::NotFound);
    EXPECT_EQ(missing.path(), folder / "absent");
    EXPECT_EQ(ErrorOf([&] { Decrypt(folder / "none/absent.VLX"); }).cause(), FileErrorCause::BadPath);
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(FileJobsTest, HeldFilesAreSharingViolations)
{
    const std::string plain = folder / "held";
    const Bytes content = test::PatternBytes(3000);
    test::WriteBytes(plain, content);
    // An flock lock belongs to the open file description, not to the process, so the job's own
    // open of the same file conflicts with it even inside this one test. Closing the descriptor
    // releases the lock.
    int holder = open(plain.c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    const FileError heldSource = ErrorOf([&] { Encrypt(plain, Password, true); });
    EXPECT_EQ(heldSource.cause(), FileErrorCause::SharingViolation);
    EXPECT_EQ(heldSource.path(), plain);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "held" }));
    close(holder);

    const Bytes old(100, 3);
    test::WriteBytes(plain + ".VLX", old);
    holder = open((plain + ".VLX").c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    const FileError heldOutput = ErrorOf([&] { Encrypt(plain, Password, true); });
    EXPECT_EQ(heldOutput.cause(), FileErrorCause::SharingViolation);
    EXPECT_EQ(heldOutput.path(), plain + ".VLX");
    // The held output keeps its old 100 bytes, so the clash has to be found before anything is put
    // in its place. The source stays as well, although the job was asked to run with its last
    // setting true.
    EXPECT_EQ(test::ReadBytes(plain + ".VLX"), old);
    EXPECT_EQ(test::ReadBytes(plain), content);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "held", "held.VLX" }));
    close(holder);
}

TEST_F(FileJobsTest, OnlyRegularFilesAreSourcesAndOutputs)
{
    ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
    // Opening a FIFO for reading normally waits until someone opens it for writing, so a job that
    // did not deal with this kind of file could hang here instead of failing.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/null", (folder / "device").c_str()), 0);
    const int listening = test::BindSocket(folder / "socket");
    ASSERT_GE(listening, 0);
    const auto names = folder.Names();

    // The modes of the folder and the FIFO let their owner read them, so AccessDenied stands for
    // the kind of file and not for its permission bits. The device is reached through a symbolic
    // link, which shows that the link's target is what counts.
    for (const char* name : { "folder", "fifo", "device", "socket" }) {
        const FileError source = ErrorOf([&] { Encrypt(folder / name); });
        EXPECT_EQ(source.cause(), FileErrorCause::AccessDenied) << name;
        EXPECT_EQ(source.path(), folder / name);
        EXPECT_EQ(folder.Names(), names);
    }

    // The same kinds under an output's name: nothing is written and they stay what they were.
    test::WriteBytes(folder / "plain", test::PatternBytes(40));
    Encrypt(folder / "plain");
    for (const char* name : { "folder", "fifo", "socket" }) {
        const std::string encrypted = folder / name + ".VLX";
        // Gives the valid encrypted file a name such as "fifo.VLX", so that decrypting it aims at
        // the existing "fifo". The fixed content passes the password check, which leaves the
        // output's kind as the reason for the failure.
        ASSERT_EQ(link((folder / "plain.VLX").c_str(), encrypted.c_str()), 0);
        const auto before = folder.Names();
        const FileError output = ErrorOf([&] { Decrypt(encrypted); });
        EXPECT_EQ(output.cause(), FileErrorCause::AccessDenied) << name;
        EXPECT_EQ(output.path(), folder / name);
        EXPECT_EQ(folder.Names(), before);
    }
    struct stat fifo { };
    ASSERT_EQ(lstat((folder / "fifo").c_str(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    close(listening);
}

} // namespace
} // namespace vellora
