/*
 * Checks how a failed system call becomes an error the user can read: an errno value is sorted
 * into a FileErrorCause, and the cause picks a text from UserTexts into which the path is filled.
 * The mapping is tested both on the bare number and together with a path. The message tests build
 * the FileError directly from a cause, so no real file has to fail, and expect FileErrorMessage
 * and what() to agree.
 */
#include "files/io/FileError.h"

#include "tests/support/FileTestSupport.h"
#include "texts/UserTexts.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <set>

namespace vellora {
namespace {

struct ErrnoCase {
    int errorCode;
    FileErrorCause cause;
};

class CauseOfErrnoTest : public ::testing::TestWithParam<ErrnoCase> { };

TEST_P(CauseOfErrnoTest, MapsTheSystemErrorToTheCauseTheUserReads)
{
    EXPECT_EQ(CauseOfErrno(GetParam().errorCode), GetParam().cause);
}

// Several codes share one cause, and 0 or a code such as EPROTO falls back to Generic. ENOENT is
// NotFound here because CauseOfErrno gets the number alone; FromErrno also has the path and can
// answer BadPath for it.
INSTANTIATE_TEST_SUITE_P(Errors, CauseOfErrnoTest,
    ::testing::Values(ErrnoCase { ENOENT, FileErrorCause::NotFound }, ErrnoCase { ENOTDIR, FileErrorCause::BadPath },
        ErrnoCase { ENAMETOOLONG, FileErrorCause::BadPath }, ErrnoCase { EACCES, FileErrorCause::AccessDenied },
        ErrnoCase { EPERM, FileErrorCause::AccessDenied }, ErrnoCase { EISDIR, FileErrorCause::AccessDenied },
        ErrnoCase { EROFS, FileErrorCause::AccessDenied }, ErrnoCase { EMFILE, FileErrorCause::TooManyOpenFiles },
        ErrnoCase { EWOULDBLOCK, FileErrorCause::SharingViolation }, ErrnoCase { ENOSPC, FileErrorCause::DiskFull },
        ErrnoCase { EFBIG, FileErrorCause::DiskFull }, ErrnoCase { EDQUOT, FileErrorCause::DiskFull },
        ErrnoCase { EIO, FileErrorCause::HardwareIo }, ErrnoCase { EBADF, FileErrorCause::InvalidFile },
        ErrnoCase { ENOLCK, FileErrorCause::LockViolation }, ErrnoCase { EPROTO, FileErrorCause::Generic },
        ErrnoCase { 0, FileErrorCause::Generic }));

TEST(FileErrorTest, MissingFileAndMissingFolderAreToldApart)
{
    test::TemporaryFolder folder;
    const FileError missingFile = FileError::FromErrno(ENOENT, folder / "absent");
    EXPECT_EQ(missingFile.cause(), FileErrorCause::NotFound);
    EXPECT_EQ(missingFile.errorCode(), ENOENT);
    EXPECT_EQ(missingFile.path(), folder / "absent");

    // The same ENOENT, but now the parent folder is missing too, which makes it BadPath. Above,
    // the parent is the temporary folder, which exists, so only the file is absent.
    EXPECT_EQ(FileError::FromErrno(ENOENT, folder / "no-folder/absent").cause(), FileErrorCause::BadPath);
    // A bare name has no folder part that could be missing, so the cause stays NotFound.
    EXPECT_EQ(FileError::FromErrno(ENOENT, "absent-here").cause(), FileErrorCause::NotFound);
}

struct CauseMessage {
    FileErrorCause cause;
    std::string_view text;
};

class FileErrorMessageTest : public ::testing::TestWithParam<CauseMessage> { };

TEST_P(FileErrorMessageTest, EachCauseReadsAsItsOwnTextWithThePathInPlace)
{
    // The path carries a %1 of its own: a message filled a second time would put the path in there
    // again and no longer match.
    const std::string path = "/home/u/書類 %1.txt";
    // Code 0 maps to Generic, so the expected text can only come from the cause passed in.
    const FileError error(GetParam().cause, 0, path);
    EXPECT_EQ(FileErrorMessage(error), FillText(GetParam().text, { path }));
    EXPECT_STREQ(error.what(), FillText(GetParam().text, { path }).c_str());
}

INSTANTIATE_TEST_SUITE_P(Causes, FileErrorMessageTest,
    ::testing::Values(CauseMessage { FileErrorCause::Generic, UserTexts::FileErrorGeneric },
        CauseMessage { FileErrorCause::NotFound, UserTexts::FileErrorNotFound },
        CauseMessage { FileErrorCause::BadPath, UserTexts::FileErrorBadPath },
        CauseMessage { FileErrorCause::TooManyOpenFiles, UserTexts::FileErrorTooManyOpenFiles },
        CauseMessage { FileErrorCause::AccessDenied, UserTexts::FileErrorAccessDenied },
        CauseMessage { FileErrorCause::InvalidFile, UserTexts::FileErrorInvalidFile },
        CauseMessage { FileErrorCause::CurrentFolder, UserTexts::FileErrorCurrentFolder },
        CauseMessage { FileErrorCause::FolderFull, UserTexts::FileErrorFolderFull },
        CauseMessage { FileErrorCause::SeekFailed, UserTexts::FileErrorSeekFailed },
        CauseMessage { FileErrorCause::HardwareIo, UserTexts::FileErrorHardwareIo },
        CauseMessage { FileErrorCause::SharingViolation, UserTexts::FileErrorSharingViolation },
        CauseMessage { FileErrorCause::LockViolation, UserTexts::FileErrorLockViolation },
        CauseMessage { FileErrorCause::DiskFull, UserTexts::FileErrorDiskFull },
        CauseMessage { FileErrorCause::EndOfFile, UserTexts::FileErrorEndOfFile }));

TEST(FileErrorTest, MessageOfAPlainPathAsTheUserReadsIt)
{
    // One whole message pinned byte for byte, trailing space included.
    EXPECT_EQ(FileErrorMessage(FileError(FileErrorCause::FolderFull, EMLINK, "c")),
        "c を作成できません。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。 ");
}

TEST(FileErrorTest, EveryCauseHasItsOwnTextWithThePathOnce)
{
    const std::string path = "/tmp/ファイル.txt";
    std::set<std::string> texts;
    // Walks the causes by number, which works only while they run from 0 without gaps and
    // EndOfFile is the last; one added after it would go unchecked.
    for (int cause = 0; cause <= static_cast<int>(FileErrorCause::EndOfFile); ++cause) {
        const FileError error(static_cast<FileErrorCause>(cause), 0, path);
        const std::string message = FileErrorMessage(error);
        EXPECT_EQ(message.find("%1"), std::string::npos) << message;
        const std::size_t at = message.find(path);
        // Ends the test on a missing path, because erase below would throw if given npos as its
        // position.
        ASSERT_NE(at, std::string::npos) << message;
        EXPECT_EQ(message.find(path, at + 1), std::string::npos) << message;
        EXPECT_EQ(message, error.what());
        std::string withoutPath = message;
        // With the path cut out only the wording is left, and the set drops duplicates: two causes
        // with the same wording leave it one short of the count expected below.
        texts.insert(withoutPath.erase(at, path.size()));
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(FileErrorCause::EndOfFile) + 1);
}

TEST(FileErrorTest, LongPathsAreKeptWhole)
{
    // In UTF-8 this is 6 + 600 + 11 = 617 bytes, so a message cut to a fixed buffer of, say, 512
    // bytes would differ.
    const std::string path = "/data/" + std::string(600, 'x') + "/書類.txt";
    const std::string message = FileErrorMessage(FileError(FileErrorCause::SharingViolation, EWOULDBLOCK, path));
    EXPECT_EQ(message, FillText(UserTexts::FileErrorSharingViolation, { path }));
}

} // namespace
} // namespace vellora
