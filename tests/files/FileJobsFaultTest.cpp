#include "files/jobs/FileJobs.h"

#include "files/format/CipherFileHeader.h"
#include "files/io/FileError.h"

#include "FileJobsFixture.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora {
namespace {

using test::Bytes;
using test::Password;

// "cause path" of the error a job raised in a child, or what the job returned.
std::string Outcome(const std::function<JobResult()>& job)
{
    try {
        const JobResult result = job();
        return result.sourceRemains ? "completed, source remains" : "completed";
    } catch (const FileError& error) {
        return std::to_string(static_cast<int>(error.cause())) + " " + error.path();
    }
}

std::string ErrorText(FileErrorCause cause, const std::string& path)
{
    return std::to_string(static_cast<int>(cause)) + " " + path;
}

struct WriteFault {
    const char* name;
    std::size_t bytesPlaced; // the writes place this many bytes, then fail
    int errorCode; // 0: the failing write places nothing and reports no error
    FileErrorCause cause;
};

void PrintTo(const WriteFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class WriteFaultTest : public test::JobFixture, public ::testing::WithParamInterface<WriteFault> {
protected:
    // Writes place bytes until the budget is spent, the last one cut short, then fail.
    test::ScopedWriteCall FailingWrites()
    {
        return test::ScopedWriteCall([this](int descriptor, const void* data, std::size_t count) -> ssize_t {
            if (budget == 0) {
                errno = GetParam().errorCode;
                return GetParam().errorCode == 0 ? 0 : -1;
            }
            const std::size_t placed = std::min(count, budget);
            budget -= placed;
            return write(descriptor, data, placed);
        });
    }

    std::size_t budget = GetParam().bytesPlaced;
};

TEST_P(WriteFaultTest, FailedWriteLeavesSourceAndExistingOutputAsTheyWere)
{
    const std::string plain = folder / "doc.txt";
    const Bytes content = test::PatternBytes(10000);
    test::WriteBytes(plain, content);
    Encrypt(plain);
    const Bytes encrypted = test::ReadBytes(plain + ".VLX");
    const Bytes oldOutput(300, 0x55);

    struct Direction {
        std::string source;
        std::string output;
        bool encrypting;
    };
    for (const Direction& direction :
        { Direction { plain, plain + ".VLX", true }, Direction { plain + ".VLX", plain, false } }) {
        const Bytes sourceBytes = test::ReadBytes(direction.source);
        test::WriteBytes(direction.output, oldOutput);
        sink.events.clear();
        budget = GetParam().bytesPlaced;
        FileError error = [&] {
            const test::ScopedWriteCall failing = FailingWrites();
            return ErrorOf([&] {
                direction.encrypting ? Encrypt(direction.source, Password, true)
                                     : Decrypt(direction.source, Password, true);
            });
        }();
        EXPECT_EQ(error.cause(), GetParam().cause);
        EXPECT_EQ(error.path(), direction.output);
        EXPECT_EQ(test::ReadBytes(direction.source), sourceBytes);
        EXPECT_EQ(test::ReadBytes(direction.output), oldOutput);
        EXPECT_EQ(folder.Names(), (std::vector<std::string> { "doc.txt", "doc.txt.VLX" }));
        EXPECT_TRUE(sink.events.empty() || sink.events.back() != "at 1");
        test::WriteBytes(direction.output, direction.encrypting ? encrypted : content);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaultTest,
    ::testing::Values(WriteFault { "HeadRefused", 0, ENOSPC, FileErrorCause::DiskFull },
        WriteFault { "HeadCutShort", 3, ENOSPC, FileErrorCause::DiskFull },
        WriteFault { "BodyHardwareError", 5000, EIO, FileErrorCause::HardwareIo },
        WriteFault { "LastBlockCutShort", 9999, EFBIG, FileErrorCause::DiskFull },
        WriteFault { "NothingPlaced", 4096, 0, FileErrorCause::DiskFull }),
    [](const ::testing::TestParamInfo<WriteFault>& fault) { return std::string(fault.param.name); });

// Faults well into a source that is read and written in chunks: most are longer than the ring of
// chunks that a job reads ahead into and writes behind from on a thread of its own, while the
// job's thread works on chunks read ahead of the one being written; the short ones are read and
// written on the job's thread.
struct StreamFault {
    const char* name;
    off_t length;
    off_t writesFailAt; // output bytes placed before the writes fail; -1: they never do
    off_t readsFailAt; // source bytes read before the reads fail; -1: they never do
    int errorCode;
    FileErrorCause cause;
    bool namesOutput; // else the error names the source
};

void PrintTo(const StreamFault& fault, std::ostream* out)
{
    *out << fault.name;
}

constexpr off_t MiB = off_t { 1 } << 20;

// Reads that fail from a place in the source on, and writes that fail once they have placed a
// number of bytes, with an error code; -1: they never do.
class InjectedFaults {
public:
    InjectedFaults(off_t readsFailAt, off_t writesFailAt, int errorCode)
        : reads([=](int descriptor, void* data, std::size_t count) -> ssize_t {
            const off_t at = lseek(descriptor, 0, SEEK_CUR);
            if (readsFailAt < 0 || at < readsFailAt) {
                const off_t allowed = readsFailAt < 0 ? off_t(count) : readsFailAt - at;
                return read(descriptor, data, std::min(count, static_cast<std::size_t>(allowed)));
            }
            errno = errorCode;
            return -1;
        })
        , writes([=, this](int descriptor, const void* data, std::size_t count) -> ssize_t {
            if (writesFailAt < 0 || placed < writesFailAt) {
                const off_t allowed = writesFailAt < 0 ? off_t(count) : writesFailAt - placed;
                const ssize_t written = write(descriptor, data, std::min(count, static_cast<std::size_t>(allowed)));
                placed += std::max<ssize_t>(written, 0);
                return written;
            }
            errno = errorCode;
            return -1;
        })
    {
    }

    // The output bytes placed before the writes failed.
    off_t Placed() const { return placed; }

private:
    off_t placed = 0;
    test::ScopedReadCall reads;
    test::ScopedWriteCall writes;
};

class StreamFaultTest : public test::JobFixture, public ::testing::WithParamInterface<StreamFault> { };

TEST_P(StreamFaultTest, JobStopsWithTheFirstFaultInFileOrderAndLeavesEverythingAsItWas)
{
    const StreamFault& fault = GetParam();
    const std::string plain = folder / "long";
    const Bytes content = test::PatternBytes(static_cast<std::size_t>(fault.length));
    test::WriteBytes(plain, content);
    const Bytes oldOutput(100, 7);
    test::WriteBytes(plain + ".VLX", oldOutput);

    off_t placed = 0;
    FileError error = [&] {
        const InjectedFaults faults(fault.readsFailAt, fault.writesFailAt, fault.errorCode);
        FileError raised = ErrorOf([&] { Encrypt(plain, Password, true); });
        placed = faults.Placed();
        return raised;
    }();

    EXPECT_EQ(error.cause(), fault.cause);
    EXPECT_EQ(error.path(), fault.namesOutput ? plain + ".VLX" : plain);
    EXPECT_EQ(test::ReadBytes(plain), content);
    EXPECT_EQ(test::ReadBytes(plain + ".VLX"), oldOutput);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "long", "long.VLX" }));
    // No block's position before the block was written.
    const std::int64_t step = static_cast<std::int64_t>(content.size()) / 100;
    const std::int64_t writtenPosition = (placed - CipherFileHeader::Size) / step;
    for (const std::string& event : sink.events) {
        if (event.starts_with("at ")) {
            EXPECT_LE(std::stoll(event.substr(3)), writtenPosition) << event;
        }
    }
}

constexpr off_t Long = 3 * MiB + 1000;
constexpr off_t Short = 600 * 1024;

INSTANTIATE_TEST_SUITE_P(Faults, StreamFaultTest,
    ::testing::Values(
        StreamFault { "WriteFailsMidway", Long, MiB + MiB / 2, -1, EIO, FileErrorCause::HardwareIo, true },
        StreamFault { "DiskFullInTheLastChunk", Long, 3 * MiB + 500, -1, ENOSPC, FileErrorCause::DiskFull, true },
        StreamFault { "FirstReadFails", Long, -1, 0, EIO, FileErrorCause::HardwareIo, false },
        StreamFault { "ReadFailsMidway", Long, -1, 2 * MiB + 5000, EIO, FileErrorCause::HardwareIo, false },
        StreamFault { "EarlierWriteFailureComesFirst", Long, MiB, 2 * MiB, ENOSPC, FileErrorCause::DiskFull, true },
        StreamFault { "ShortSourceWriteFails", Short, 400 * 1024, -1, EIO, FileErrorCause::HardwareIo, true },
        StreamFault { "ShortSourceReadFails", Short, -1, 300 * 1024, EIO, FileErrorCause::HardwareIo, false }),
    [](const ::testing::TestParamInfo<StreamFault>& fault) { return std::string(fault.param.name); });

// The same faults in an age file's job, to a key and back, whose writes go on while the next
// window is read and the one after it sealed or opened: the failure of a write in progress comes
// before that of a later read.
struct AgeStreamFault {
    const char* name;
    bool decrypting;
    off_t writesFailAt;
    off_t readsFailAt;
    int errorCode;
    FileErrorCause cause;
    bool namesOutput;
};

void PrintTo(const AgeStreamFault& fault, std::ostream* out)
{
    *out << fault.name;
}

// age files to the identity's recipient, and opened with it.
JobSettings AgeKeySettings(const X25519Identity& identity)
{
    JobSettings settings;
    settings.format = FileFormat::Age;
    settings.recipients.push_back(identity.Recipient());
    settings.identities.push_back(X25519Identity::Parse(identity.Encode().View()));
    return settings;
}

class AgeStreamFaultTest : public test::JobFixture, public ::testing::WithParamInterface<AgeStreamFault> {
protected:
    const X25519Identity identity = X25519Identity::Generate();
    JobSettings settings = AgeKeySettings(identity);
};

TEST_P(AgeStreamFaultTest, JobStopsWithTheFirstFaultInFileOrderAndLeavesEverythingAsItWas)
{
    const AgeStreamFault& fault = GetParam();
    const std::string plain = folder / "long";
    const Bytes content = test::PatternBytes(3 * MiB + 1000);
    test::WriteBytes(plain, content);
    EncryptFile(plain, settings, sink, test::SecondZero);
    const std::string source = fault.decrypting ? plain + ".age" : plain;
    const std::string output = fault.decrypting ? plain : plain + ".age";
    const Bytes sourceBytes = test::ReadBytes(source);
    const Bytes oldOutput(100, 7);
    test::WriteBytes(output, oldOutput);

    FileError error = [&] {
        const InjectedFaults faults(fault.readsFailAt, fault.writesFailAt, fault.errorCode);
        return ErrorOf([&] {
            fault.decrypting ? DecryptFile(source, settings, sink)
                             : EncryptFile(source, settings, sink, test::SecondZero);
        });
    }();

    EXPECT_EQ(error.cause(), fault.cause);
    EXPECT_EQ(error.path(), fault.namesOutput ? output : source);
    EXPECT_EQ(test::ReadBytes(source), sourceBytes);
    EXPECT_EQ(test::ReadBytes(output), oldOutput);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "long", "long.age" }));
}

INSTANTIATE_TEST_SUITE_P(Faults, AgeStreamFaultTest,
    ::testing::Values(AgeStreamFault { "EncryptionWriteFailsMidway", false, MiB + MiB / 2, -1, EIO,
                          FileErrorCause::HardwareIo, true },
        AgeStreamFault {
            "EncryptionDiskFullAtTheEnd", false, 3 * MiB + 500, -1, ENOSPC, FileErrorCause::DiskFull, true },
        AgeStreamFault {
            "EncryptionReadFailsMidway", false, -1, 2 * MiB + 5000, EIO, FileErrorCause::HardwareIo, false },
        AgeStreamFault { "EncryptionEarlierWriteFailureComesFirst", false, MiB, 2 * MiB + 5000, ENOSPC,
            FileErrorCause::DiskFull, true },
        AgeStreamFault { "DecryptionWriteFailsMidway", true, MiB + MiB / 2, -1, EIO, FileErrorCause::HardwareIo, true },
        AgeStreamFault {
            "DecryptionDiskFullAtTheEnd", true, 3 * MiB + 500, -1, ENOSPC, FileErrorCause::DiskFull, true },
        AgeStreamFault {
            "DecryptionReadFailsMidway", true, -1, 2 * MiB + 5000, EIO, FileErrorCause::HardwareIo, false },
        AgeStreamFault { "DecryptionEarlierWriteFailureComesFirst", true, MiB - 1000, 2 * MiB + 5000, ENOSPC,
            FileErrorCause::DiskFull, true }),
    [](const ::testing::TestParamInfo<AgeStreamFault>& fault) { return std::string(fault.param.name); });

class JobFaultTest : public test::JobFixture { };

// A job of each kind whose source is read ahead of its writes.
enum class CancelledJob { LegacyEncryption, AgeEncryption, AgeDecryption };

struct Cancelling {
    const char* name;
    CancelledJob job;
    // Writes that may go on once the stop is on its way.
    int writesAfterwards;
};

class CancelTest : public test::JobFixture, public ::testing::WithParamInterface<Cancelling> { };

TEST_P(CancelTest, CancellingFromTheProgressBarStopsTheJobAtOnceAndLeavesEverythingAsItWas)
{
    const CancelledJob job = GetParam().job;
    const std::string plain = folder / "long";
    const Bytes content = test::PatternBytes(3 * MiB);
    test::WriteBytes(plain, content);
    const X25519Identity identity = X25519Identity::Generate();
    JobSettings settings { Secret(Password), true };
    if (job != CancelledJob::LegacyEncryption) {
        settings = AgeKeySettings(identity);
        EncryptFile(plain, settings, sink, test::SecondZero);
    }
    const std::string extension = job == CancelledJob::LegacyEncryption ? ".VLX" : ".age";
    const std::string source = job == CancelledJob::AgeDecryption ? plain + extension : plain;
    const std::string output = job == CancelledJob::AgeDecryption ? plain : plain + extension;
    const Bytes sourceBytes = test::ReadBytes(source);
    const Bytes oldOutput(100, 7);
    test::WriteBytes(output, oldOutput);

    struct Cancelled { };
    // Cancels at a position well into the file, as the command line does on a signal.
    class CancellingSink : public ProgressSink {
    public:
        void SetRange(int, int) override { }
        void SetPosition(std::int64_t) override
        {
            if (++positions == 300) {
                cancelled = true;
                throw Cancelled {};
            }
        }
        int positions = 0;
        std::atomic<bool> cancelled = false;
    } cancelling;
    std::atomic<int> writesAfterwards = 0;
    {
        const test::ScopedWriteCall writes([&](int descriptor, const void* data, std::size_t count) {
            writesAfterwards += cancelling.cancelled ? 1 : 0;
            return write(descriptor, data, count);
        });
        EXPECT_THROW(job == CancelledJob::AgeDecryption ? DecryptFile(source, settings, cancelling)
                                                        : EncryptFile(source, settings, cancelling, test::SecondZero),
            Cancelled);
    }
    EXPECT_EQ(cancelling.positions, 300);
    EXPECT_LE(writesAfterwards, GetParam().writesAfterwards);
    EXPECT_EQ(test::ReadBytes(source), sourceBytes);
    EXPECT_EQ(test::ReadBytes(output), oldOutput);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "long", "long" + extension }));
}

// The stop reaches a legacy file's I/O thread once the throw has unwound to the job's pipeline:
// the write at hand may go on, and one that began while the throw was on its way. An age job
// waits for the write in its workers' hands before the throw goes on. No other begins.
INSTANTIATE_TEST_SUITE_P(Jobs, CancelTest,
    ::testing::Values(Cancelling { "LegacyEncryption", CancelledJob::LegacyEncryption, 2 },
        Cancelling { "AgeEncryption", CancelledJob::AgeEncryption, 1 },
        Cancelling { "AgeDecryption", CancelledJob::AgeDecryption, 1 }),
    [](const ::testing::TestParamInfo<Cancelling>& test) { return std::string(test.param.name); });

TEST_F(JobFaultTest, FileSizeLimitIsDiskFullAndLeavesEverythingAsItWas)
{
    const std::string plain = folder / "big";
    const Bytes content = test::PatternBytes(50000);
    test::WriteBytes(plain, content);
    const Bytes oldOutput(100, 1);
    test::WriteBytes(plain + ".VLX", oldOutput);

    const test::ChildResult result = test::RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 20000, 20000 };
        setrlimit(RLIMIT_FSIZE, &limit);
        return Outcome([&] { return Encrypt(plain, Password, true); });
    });
    ASSERT_TRUE(result.exitedNormally);
    EXPECT_EQ(result.output, ErrorText(FileErrorCause::DiskFull, plain + ".VLX"));
    EXPECT_EQ(test::ReadBytes(plain), content);
    EXPECT_EQ(test::ReadBytes(plain + ".VLX"), oldOutput);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "big", "big.VLX" }));
}

TEST_F(JobFaultTest, ReadOnlyFolderRefusesTheOutput)
{
    ASSERT_EQ(mkdir((folder / "ro").c_str(), 0755), 0);
    const std::string plain = folder / "ro/file";
    const Bytes content = test::PatternBytes(2000);
    test::WriteBytes(plain, content);
    ASSERT_EQ(chmod((folder / "ro").c_str(), 0555), 0);

    const test::ChildResult result
        = test::RunUnprivileged([&] { return Outcome([&] { return Encrypt(plain, Password, true); }); });
    ASSERT_TRUE(result.exitedNormally);
    EXPECT_EQ(result.output, ErrorText(FileErrorCause::AccessDenied, plain + ".VLX"));
    EXPECT_EQ(test::ReadBytes(plain), content);
    EXPECT_EQ(test::FolderNames(folder / "ro"), (std::vector<std::string> { "file" }));
}

TEST_F(JobFaultTest, SourceThatCannotBeRemovedIsReportedAsRemaining)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs a file that this user may write but not remove: a sticky folder and a second user";
    }
    // In a sticky folder only a file's owner removes it; the unprivileged job may still write it.
    ASSERT_EQ(mkdir((folder / "shared").c_str(), 0755), 0);
    ASSERT_EQ(chmod((folder / "shared").c_str(), 01777), 0);
    const std::string plain = folder / "shared/file";
    const Bytes content = test::PatternBytes(6000);
    test::WriteBytes(plain, content);
    ASSERT_EQ(chmod(plain.c_str(), 0666), 0);

    const test::ChildResult result
        = test::RunUnprivileged([&] { return Outcome([&] { return Encrypt(plain, Password, true); }); });
    ASSERT_TRUE(result.exitedNormally);
    EXPECT_EQ(result.output, "completed, source remains");
    EXPECT_EQ(test::ReadBytes(plain), Bytes(content.size(), 0xFE));
    Decrypt(plain + ".VLX");
    EXPECT_EQ(test::ReadBytes(plain), content);
}

TEST_F(JobFaultTest, SourceIsShreddedOnlyOnceTheOutputIsInPlace)
{
    const std::string plain = folder / "s";
    const Bytes content = test::PatternBytes(9000);
    test::WriteBytes(plain, content);
    struct stat source { };
    ASSERT_EQ(stat(plain.c_str(), &source), 0);

    std::vector<std::string> namesAtFirstShredWrite;
    off_t outputSizeThen = -1;
    JobResult result;
    {
        const test::ScopedWriteCall watching([&](int descriptor, const void* data, std::size_t count) {
            struct stat target { };
            if (namesAtFirstShredWrite.empty() && fstat(descriptor, &target) == 0 && target.st_ino == source.st_ino) {
                namesAtFirstShredWrite = folder.Names();
                struct stat output { };
                outputSizeThen = stat((plain + ".VLX").c_str(), &output) == 0 ? output.st_size : -1;
            }
            return write(descriptor, data, count);
        });
        result = Encrypt(plain, Password, true);
    }
    // The output is in place and the source's name gone before a byte of it is overwritten.
    ASSERT_EQ(namesAtFirstShredWrite.size(), 2u);
    EXPECT_TRUE(namesAtFirstShredWrite[0].starts_with(".vellora-shredding-")) << namesAtFirstShredWrite[0];
    EXPECT_EQ(namesAtFirstShredWrite[1], "s.VLX");
    EXPECT_EQ(outputSizeThen, 9006);
    EXPECT_FALSE(result.sourceRemains);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "s.VLX" }));
    Decrypt(plain + ".VLX");
    EXPECT_EQ(test::ReadBytes(plain), content);
}

// What another program does to a source while a job reads it.
struct SourceChange {
    const char* name;
    std::size_t size; // small sources are read on the job's thread, large ones on a thread of their own
    bool deleteSource;
    void (*change)(const std::string& path);
};

void PrintTo(const SourceChange& change, std::ostream* out)
{
    *out << change.name;
}

// An editor that saves a new version under a temporary name and renames it over the old.
void SaveNewVersionByRename(const std::string& path)
{
    test::WriteBytes(path + ".new", Bytes(100, 'N'));
    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
}

void AppendLines(const std::string& path)
{
    const int appending = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appending, 0);
    ASSERT_EQ(write(appending, "more\n", 5), 5);
    close(appending);
}

void RewriteInPlace(const std::string& path)
{
    const int writing = open(path.c_str(), O_WRONLY);
    ASSERT_GE(writing, 0);
    ASSERT_EQ(pwrite(writing, "XXXX", 4, 0), 4);
    close(writing);
}

class SourceChangeTest : public test::JobFixture, public ::testing::WithParamInterface<SourceChange> { };

TEST_P(SourceChangeTest, ChangedSourceFailsTheJobAndIsLeftAsTheOtherProgramMadeIt)
{
    const std::string plain = folder / "doc";
    test::WriteBytes(plain, test::PatternBytes(GetParam().size));
    // Long ago, so that any write gives a new modification time however coarse the clock.
    const timespec old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, plain.c_str(), old, 0), 0);
    struct stat source { };
    ASSERT_EQ(stat(plain.c_str(), &source), 0);

    bool changed = false;
    FileError error(FileErrorCause::Generic, 0, "");
    {
        const test::ScopedReadCall changing([&](int descriptor, void* data, std::size_t count) {
            struct stat reading { };
            if (!changed && fstat(descriptor, &reading) == 0 && reading.st_ino == source.st_ino) {
                changed = true;
                GetParam().change(plain);
            }
            return read(descriptor, data, count);
        });
        error = ErrorOf([&] { Encrypt(plain, test::Password, GetParam().deleteSource); });
    }
    const Bytes changedSource = test::ReadBytes(plain);
    EXPECT_TRUE(changed);
    EXPECT_EQ(error.cause(), FileErrorCause::SharingViolation);
    EXPECT_EQ(error.path(), plain);
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "doc" })) << "no output is put in place";
    EXPECT_NE(changedSource, Bytes(changedSource.size(), 0xFE)) << "the source is not shredded";
    EXPECT_NE(changedSource, test::PatternBytes(GetParam().size)) << "the other program's change stays";
}

INSTANTIATE_TEST_SUITE_P(Changes, SourceChangeTest,
    ::testing::Values(SourceChange { "SavedOverWhileShredAsked", 9000, true, SaveNewVersionByRename },
        SourceChange { "SavedOverLarge", std::size_t { 3 } << 20, false, SaveNewVersionByRename },
        SourceChange { "AppendedWhileShredAsked", 9000, true, AppendLines },
        SourceChange { "AppendedLarge", std::size_t { 3 } << 20, true, AppendLines },
        SourceChange { "RewrittenInPlace", 9000, false, RewriteInPlace }),
    [](const ::testing::TestParamInfo<SourceChange>& change) { return std::string(change.param.name); });

} // namespace
} // namespace vellora
