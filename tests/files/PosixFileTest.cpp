#include "files/PosixFile.h"

#include "files/FileError.h"

#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>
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

} // namespace
} // namespace vellora
