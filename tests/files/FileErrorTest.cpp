#include "files/FileError.h"

#include "tests/support/FileTestSupport.h"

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

    EXPECT_EQ(FileError::FromErrno(ENOENT, folder / "no-folder/absent").cause(), FileErrorCause::BadPath);
    EXPECT_EQ(FileError::FromErrno(ENOENT, "absent-here").cause(), FileErrorCause::NotFound);
}

TEST(FileErrorTest, MessagesCarryThePathInPlaceOfTheMarker)
{
    EXPECT_EQ(
        FileErrorMessage(FileError(FileErrorCause::NotFound, ENOENT, "/home/a.txt")), "/home/a.txt が見つかりません。");
    EXPECT_EQ(FileErrorMessage(FileError(FileErrorCause::TooManyOpenFiles, EMFILE, "b")),
        "開いているﾌｧｲﾙが多すぎるため b を開けませんでした。");
    // The folder-full text ends in a space.
    EXPECT_EQ(FileErrorMessage(FileError(FileErrorCause::FolderFull, EMLINK, "c")),
        "c を作成できません。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。 ");
    EXPECT_EQ(FileErrorMessage(FileError(FileErrorCause::SeekFailed, ESPIPE, "d")), "d のｼｰｸに失敗しました");
}

TEST(FileErrorTest, EveryCauseHasItsOwnTextWithThePathOnce)
{
    const std::string path = "/tmp/ファイル.txt";
    std::set<std::string> texts;
    for (int cause = 0; cause <= static_cast<int>(FileErrorCause::EndOfFile); ++cause) {
        const FileError error(static_cast<FileErrorCause>(cause), 0, path);
        const std::string message = FileErrorMessage(error);
        EXPECT_EQ(message.find("%1"), std::string::npos) << message;
        const std::size_t at = message.find(path);
        ASSERT_NE(at, std::string::npos) << message;
        EXPECT_EQ(message.find(path, at + 1), std::string::npos) << message;
        EXPECT_EQ(message, error.what());
        std::string withoutPath = message;
        texts.insert(withoutPath.erase(at, path.size()));
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(FileErrorCause::EndOfFile) + 1);
}

TEST(FileErrorTest, LongPathsAreKeptWhole)
{
    const std::string path = "/data/" + std::string(600, 'x') + "/書類.txt";
    const std::string message = FileErrorMessage(FileError(FileErrorCause::SharingViolation, EWOULDBLOCK, path));
    EXPECT_EQ(message, path + " へのｱｸｾｽ中に共有違反が発生しました。");
}

} // namespace
} // namespace vellora
