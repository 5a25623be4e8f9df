/*
 * Checks that PosixFile copes with writes that place fewer bytes than asked or none at all, and
 * that reading a file does not disturb its access time. The write tests replace the system call
 * through a scoped object, so the replacement has to exist before the write and be gone before
 * other code writes files.
 */
#include "files/io/PosixFile.h"

#include "files/io/FileError.h"

#include "tests/support/FileTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PosixFileTest, WritesThatPlaceFewerBytesAreCarriedOnUntilAllArePlaced)
{
    test::TemporaryFolder folder;
    const std::string path = folder / "out";
    test::WriteBytes(path, {});
    const Bytes data = test::PatternBytes(10000);
    {
        // At most 7 bytes are placed per call, so 10000 bytes take 1429 calls, the last one with 4
        // bytes. Code that ignored the returned count would leave gaps or stop early.
        test::ScopedWriteCall trickle([](int descriptor, const void* bytes, std::size_t count) {
            return write(descriptor, bytes, std::min<std::size_t>(count, 7));
        });
        PosixFile file = PosixFile::OpenExisting(path, PosixFile::Access::Write, PosixFile::Links::Refuse);
        file.Write(data);
        file.Close();
    }
    EXPECT_EQ(test::ReadBytes(path), data);
}

TEST(PosixFileTest, WriteThatPlacesNothingIsDiskFull)
{
    test::TemporaryFolder folder;
    const std::string path = folder / "out";
    test::WriteBytes(path, {});
    // Zero is not an error return and sets no errno, so a loop that waited for either progress or
    // -1 would run for ever. It has to be turned into an error explicitly.
    test::ScopedWriteCall stuck([](int, const void*, std::size_t) -> ssize_t { return 0; });
    PosixFile file = PosixFile::OpenExisting(path, PosixFile::Access::Write, PosixFile::Links::Refuse);
    try {
        file.Write(Bytes(5, 1));
        FAIL() << "a write that placed nothing passed";
    } catch (const FileError& error) {
        EXPECT_EQ(error.cause(), FileErrorCause::DiskFull);
        EXPECT_EQ(error.path(), path);
    }
}

// Files read ahead of their turn, or read before a failure ends the batch, look untouched.
TEST(PosixFileTest, ReadingLeavesTheLastAccessTimeAsItWas)
{
    test::TemporaryFolder folder;
    const std::string path = folder / "read";
    test::WriteBytes(path, test::PatternBytes(5000));
    // Two days back: a file system that updates access times at all updates one that old.
    struct stat before { };
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // The access time is also set older than the modification time, which is another case in which
    // a file system with relaxed updates would renew it on reading.
    const timespec times[2] = { { before.st_mtim.tv_sec - 2 * 86400, 0 }, before.st_mtim };
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    PosixFile file = PosixFile::OpenExisting(path, PosixFile::Access::Read, PosixFile::Links::Follow);
    Bytes buffer(8000);
    EXPECT_EQ(file.Read(buffer), 5000u);
    file.Close();
    struct stat after { };
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // Whole seconds are enough, since an update would move the time by about two days.
    EXPECT_EQ(after.st_atim.tv_sec, times[0].tv_sec);
}

} // namespace
} // namespace vellora
