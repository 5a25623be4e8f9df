/*
 * Shreds real files in a temporary folder and checks what is left on disk and which error comes
 * back. Some tests put a hook in place of the write call to record its sizes, fail it, or act as
 * another program between two steps of the shredder. The hook lives in its own block, and the
 * folder is inspected after that block ends. Where file permissions decide the result, the
 * shredder runs in an unprivileged child process, which reports back as text.
 */
#include "files/io/ShredFile.h"

#include "files/io/FileError.h"

#include "tests/support/FileTestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool AllFill(const Bytes& bytes)
{
    // An empty vector passes too, so callers compare the size as well; otherwise a file cut to
    // nothing would look fully overwritten.
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0xFE; });
}

// Runs the shredder and hands back the error it raised.
FileError ShredError(const std::string& path)
{
    try {
        (void)ShredFile(path);
    } catch (const FileError& error) {
        // Returned by value, because the caught object ends with the handler.
        return error;
    }
    // ADD_FAILURE records the failure without returning, which a function with a result needs. The
    // Generic error below then goes to the caller, whose own check of the cause fails as well.
    ADD_FAILURE() << "no error for " << path;
    return FileError(FileErrorCause::Generic, 0, "");
}

struct WriteCountCase {
    std::size_t length;
    // The byte count of each expected write call, in order.
    std::vector<std::size_t> writes;
};

class ShredWritesTest : public ::testing::TestWithParam<WriteCountCase> {
protected:
    test::TemporaryFolder folder;
};

TEST_P(ShredWritesTest, OverwritesInWholeChunksAndARemainderThenDeletes)
{
    const std::string path = folder / "victim";
    test::WriteBytes(path, test::PatternBytes(GetParam().length));
    std::vector<std::size_t> writes;
    Bytes written;
    {
        // Each call is noted and then passed on, so the file really receives the fill while the
        // test keeps its own copy. That copy is needed because the file is gone by the time the
        // bytes are checked.
        test::ScopedWriteCall counting([&](int descriptor, const void* data, std::size_t count) {
            writes.push_back(count);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            written.insert(written.end(), bytes, bytes + count);
            return write(descriptor, data, count);
        });
        EXPECT_TRUE(ShredFile(path).Removed());
    }
    // Compares the call sizes and not just their sum: 4097 bytes must arrive as 4096 and then 1,
    // and an empty file must be removed without a single write.
    EXPECT_EQ(writes, GetParam().writes);
    EXPECT_EQ(written.size(), GetParam().length);
    EXPECT_TRUE(AllFill(written));
    EXPECT_FALSE(test::Exists(path));
}

// Lengths on both sides of the 4096-byte chunk: nothing, less than one chunk, exactly one, one
// byte over, and two whole chunks with no empty write after them.
INSTANTIATE_TEST_SUITE_P(Lengths, ShredWritesTest,
    ::testing::Values(WriteCountCase { 0, {} }, WriteCountCase { 1, { 1 } }, WriteCountCase { 4096, { 4096 } },
        WriteCountCase { 4097, { 4096, 1 } }, WriteCountCase { 8192, { 4096, 4096 } }));

class ShredFileTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder;
};

TEST_F(ShredFileTest, RefusedDeletionLeavesTheFillAtFullLength)
{
    ASSERT_EQ(mkdir((folder / "kept").c_str(), 0755), 0);
    const std::string path = folder / "kept/file";
    test::WriteBytes(path, test::PatternBytes(5000));
    // Run as root, the test makes the file belong to the user the child becomes, so that it can be
    // opened for writing. The folder stays root's. A group of -1 leaves the group as it is.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), test::UnprivilegedUser(), static_cast<gid_t>(-1)), 0);
    }
    // Comes after the file is made, since nothing can be created in the folder afterwards. Without
    // write permission there, the child can neither rename nor unlink the file, yet may still
    // write to its contents.
    ASSERT_EQ(chmod((folder / "kept").c_str(), 0555), 0);

    const test::ChildResult result
        = test::RunUnprivileged([&] { return ShredFile(path).Removed() ? "removed" : "kept"; });
    ASSERT_TRUE(result.exitedNormally);
    EXPECT_EQ(result.output, "kept");
    const Bytes left = test::ReadBytes(path);
    // 5000 is one whole chunk and 904 bytes, so this also shows that the remainder was filled and
    // the length neither cut nor rounded up.
    EXPECT_EQ(left.size(), 5000u);
    EXPECT_TRUE(AllFill(left));
}

TEST_F(ShredFileTest, LinkIsRefusedAndItsTargetUntouched)
{
    const Bytes content = test::PatternBytes(100);
    test::WriteBytes(folder / "target", content);
    ASSERT_EQ(symlink((folder / "target").c_str(), (folder / "link").c_str()), 0);

    // The error must name the link as the caller gave it, not the target it leads to.
    const FileError error = ShredError(folder / "link");
    EXPECT_EQ(error.cause(), FileErrorCause::AccessDenied);
    EXPECT_EQ(error.path(), folder / "link");
    EXPECT_EQ(test::ReadBytes(folder / "target"), content);
    EXPECT_TRUE(test::Exists(folder / "link"));
}

// Opening a fifo for writing normally blocks until a reader comes, and none does here: a shredder
// that waited would hang this test.
TEST_F(ShredFileTest, FoldersFifosAndSocketsAreRefusedWithoutWaiting)
{
    ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    const int listening = test::BindSocket(folder / "socket");
    ASSERT_GE(listening, 0);

    for (const char* name : { "folder", "fifo", "socket" }) {
        const FileError error = ShredError(folder / name);
        EXPECT_EQ(error.cause(), FileErrorCause::AccessDenied) << name;
        EXPECT_EQ(error.path(), folder / name);
        EXPECT_TRUE(test::Exists(folder / name)) << name;
    }
    // Closed only after the loop, so the socket is still bound while the shredder is tried on it.
    close(listening);
}

TEST_F(ShredFileTest, FileHeldByAnotherOpenerIsASharingViolation)
{
    const Bytes content = test::PatternBytes(300);
    const std::string path = folder / "held";
    test::WriteBytes(path, content);
    const int holder = open(path.c_str(), O_RDONLY);
    // A flock belongs to the open file description, not to the process, so this lock conflicts
    // with the shredder's own open even though both happen in one process.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

    const FileError error = ShredError(path);
    EXPECT_EQ(error.cause(), FileErrorCause::SharingViolation);
    EXPECT_EQ(error.path(), path);
    EXPECT_EQ(test::ReadBytes(path), content);
    close(holder);
}

TEST_F(ShredFileTest, MissingFileAndMissingFolder)
{
    // Only the last part of the path is missing here, while in the next line the folder before it
    // is; the two must give different causes.
    EXPECT_EQ(ShredError(folder / "gone").cause(), FileErrorCause::NotFound);
    EXPECT_EQ(ShredError(folder / "no-folder/gone").cause(), FileErrorCause::BadPath);
}

TEST_F(ShredFileTest, ReadOnlyFileIsAccessDeniedForAnOrdinaryUser)
{
    const Bytes content = test::PatternBytes(10);
    const std::string path = folder / "read-only";
    test::WriteBytes(path, content);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);

    // Root may write to a file whatever its mode, so the refusal shows only in an unprivileged
    // child. An exception cannot cross to the parent process, so its cause and path are sent back
    // as text.
    const test::ChildResult result = test::RunUnprivileged([&] {
        try {
            (void)ShredFile(path);
            return std::string("shredded");
        } catch (const FileError& error) {
            return std::to_string(static_cast<int>(error.cause())) + " " + error.path();
        }
    });
    ASSERT_TRUE(result.exitedNormally);
    EXPECT_EQ(result.output, std::to_string(static_cast<int>(FileErrorCause::AccessDenied)) + " " + path);
    EXPECT_EQ(test::ReadBytes(path), content);
}

// The name goes before the first byte is overwritten: a write that fails leaves no half
// overwritten file under the user's name, nor under any other.
TEST_F(ShredFileTest, FailedWriteLeavesNoHalfShreddedFileUnderAnyName)
{
    const std::string path = folder / "victim";
    // 10000 bytes take three writes, of 4096, 4096 and 1808, so failing the second one stops the
    // shredder with the file partly overwritten.
    test::WriteBytes(path, test::PatternBytes(10000));
    std::vector<std::string> namesAtFirstWrite;
    {
        int calls = 0;
        test::ScopedWriteCall failing([&](int descriptor, const void* data, std::size_t count) -> ssize_t {
            if (++calls == 1) {
                // Taken before the first write is passed on, so these are the names at a moment
                // when no byte has changed yet.
                namesAtFirstWrite = folder.Names();
            }
            if (calls > 1) {
                // A failing write reports through errno as well as -1; EIO is what must come out
                // as HardwareIo.
                errno = EIO;
                return -1;
            }
            return write(descriptor, data, count);
        });
        const FileError error = ShredError(path);
        EXPECT_EQ(error.cause(), FileErrorCause::HardwareIo);
        // The caller's path, not the temporary name the file has by then.
        EXPECT_EQ(error.path(), path);
    }
    // An assertion that stops the test, because the next line reads element 0.
    ASSERT_EQ(namesAtFirstWrite.size(), 1u);
    EXPECT_TRUE(namesAtFirstWrite[0].starts_with(".vellora-shredding-")) << namesAtFirstWrite[0];
    EXPECT_TRUE(folder.Names().empty());
}

// Another program acts at the shredder's first write, once the name has gone: what it saves
// under the name, or appends to the file it holds open, is its own and is kept.
TEST_F(ShredFileTest, FileSavedUnderTheNameMeanwhileIsKept)
{
    const std::string path = folder / "victim";
    test::WriteBytes(path, test::PatternBytes(10000));
    bool acted = false;
    ShredOutcome outcome;
    {
        test::ScopedWriteCall acting([&](int descriptor, const void* data, std::size_t count) {
            if (!acted) {
                // Set before the save, so the other program acts once, although the hook runs
                // again for every later chunk.
                acted = true;
                test::WriteBytes(path, Bytes(50, 'N'));
            }
            return write(descriptor, data, count);
        });
        outcome = ShredFile(path);
    }
    EXPECT_TRUE(acted);
    EXPECT_TRUE(outcome.Removed());
    EXPECT_EQ(test::ReadBytes(path), Bytes(50, 'N'));
    // The shredded file's temporary name must be gone too, leaving just the newly saved file.
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "victim" }));
}

TEST_F(ShredFileTest, BytesAppendedMeanwhileKeepTheFileUnderItsName)
{
    const std::string path = folder / "victim";
    test::WriteBytes(path, test::PatternBytes(10000));
    // Opened before the shredder starts: a descriptor follows the file through a rename, so the
    // late write reaches the file being shredded. O_APPEND puts it at the end, after byte 10000,
    // wherever the shredder is writing.
    const int appending = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appending, 0);
    bool acted = false;
    // Only a starting value; the real error is assigned inside the block and read after the hook
    // has gone.
    FileError error(FileErrorCause::Generic, 0, "");
    {
        test::ScopedWriteCall acting([&](int descriptor, const void* data, std::size_t count) {
            if (!acted) {
                acted = true;
                EXPECT_EQ(write(appending, "late line\n", 10), 10);
            }
            return write(descriptor, data, count);
        });
        error = ShredError(path);
    }
    close(appending);
    EXPECT_EQ(error.cause(), FileErrorCause::SharingViolation);
    EXPECT_EQ(error.path(), path);
    // The file was renamed before the first write, so finding it here means that it was given its
    // old name back.
    ASSERT_TRUE(test::Exists(path));
    const Bytes left = test::ReadBytes(path);
    EXPECT_EQ(std::string(left.end() - 10, left.end()), "late line\n") << "what the other program wrote is there";
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "victim" }));
}

// Shredding a file with other names would destroy their data too.
TEST_F(ShredFileTest, FileWithOtherHardLinksIsLeftWhole)
{
    const std::string path = folder / "victim";
    const Bytes content = test::PatternBytes(5000);
    test::WriteBytes(path, content);
    ASSERT_EQ(link(path.c_str(), (folder / "second").c_str()), 0);
    ASSERT_EQ(link(path.c_str(), (folder / "third").c_str()), 0);
    const ShredOutcome outcome = ShredFile(path);
    EXPECT_FALSE(outcome.Removed());
    // The file has three names, and the one passed in is not counted. A refusal for this reason is
    // an outcome, not an exception.
    EXPECT_EQ(outcome.otherLinks, 2u);
    EXPECT_EQ(test::ReadBytes(path), content);
    EXPECT_EQ(test::ReadBytes(folder / "second"), content);
}

} // namespace
} // namespace vellora
