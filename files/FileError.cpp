/*
 * Turns system error numbers into a small set of causes, and causes into the message shown to the
 * user. FromErrno looks the number up, refines a missing file to a bad path when its folder is
 * missing too, and hands the cause to the constructor, which builds the text for the exception.
 * Both lookups fall back to the generic cause, so an unlisted value still gives a message.
 */
#include "files/FileError.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace vellora {
namespace {

struct CauseText {
    FileErrorCause cause;
    std::string_view text;
};

// Message texts by cause; "%1" stands for the path.
constexpr std::array<CauseText, 14> CauseTexts { {
    { FileErrorCause::Generic, "%1 へのｱｸｾｽ中に予期しないｴﾗｰが発生しました。" },
    { FileErrorCause::NotFound, "%1 が見つかりません。" },
    { FileErrorCause::BadPath, "%1 は無効なﾊﾟｽです。" },
    { FileErrorCause::TooManyOpenFiles, "開いているﾌｧｲﾙが多すぎるため %1 を開けませんでした。" },
    { FileErrorCause::AccessDenied, "%1 へのｱｸｾｽは拒否されました。" },
    { FileErrorCause::InvalidFile, "%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられています。" },
    { FileErrorCause::CurrentFolder, "ｶﾚﾝﾄ ﾃﾞｨﾚｸﾄﾘ %1 は削除できません。" },
    { FileErrorCause::FolderFull, "%1 を作成できません。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。 " },
    { FileErrorCause::SeekFailed, "%1 のｼｰｸに失敗しました" },
    { FileErrorCause::HardwareIo, "%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。" },
    { FileErrorCause::SharingViolation, "%1 へのｱｸｾｽ中に共有違反が発生しました。" },
    { FileErrorCause::LockViolation, "%1 へのｱｸｾｽ中にﾛｯｷﾝｸﾞ違反が発生しました。" },
    { FileErrorCause::DiskFull, "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。" },
    { FileErrorCause::EndOfFile, "%1 のﾌｧｲﾙの終わりです。" },
} };

struct ErrnoCause {
    int errorCode;
    FileErrorCause cause;
};

// How the system's error numbers read to the user.
constexpr std::array<ErrnoCause, 22> ErrnoCauses { {
    { ENOENT, FileErrorCause::NotFound },
    { ENOTDIR, FileErrorCause::BadPath },
    { ENAMETOOLONG, FileErrorCause::BadPath },
    { ELOOP, FileErrorCause::BadPath },
    { EINVAL, FileErrorCause::BadPath },
    { EMFILE, FileErrorCause::TooManyOpenFiles },
    { ENFILE, FileErrorCause::TooManyOpenFiles },
    { EACCES, FileErrorCause::AccessDenied },
    { EPERM, FileErrorCause::AccessDenied },
    { EROFS, FileErrorCause::AccessDenied },
    { EISDIR, FileErrorCause::AccessDenied },
    { EBADF, FileErrorCause::InvalidFile },
    { EMLINK, FileErrorCause::FolderFull },
    { ESPIPE, FileErrorCause::SeekFailed },
    { EIO, FileErrorCause::HardwareIo },
    { EWOULDBLOCK, FileErrorCause::SharingViolation },
    { EBUSY, FileErrorCause::SharingViolation },
    { ETXTBSY, FileErrorCause::SharingViolation },
    { ENOLCK, FileErrorCause::LockViolation },
    { ENOSPC, FileErrorCause::DiskFull },
    { EFBIG, FileErrorCause::DiskFull },
    { EDQUOT, FileErrorCause::DiskFull },
} };

std::string MessageFor(FileErrorCause cause, const std::string& path)
{
    // The fallback is the entry at index 0, so the generic text has to stay first in the table.
    std::string_view text = CauseTexts[0].text;
    for (const CauseText& entry : CauseTexts) {
        if (entry.cause == cause) {
            text = entry.text;
        }
    }
    std::string message(text);
    // Only the first marker is replaced, and a path that itself contains "%1" is left intact. A
    // text without the marker would make replace throw std::out_of_range, so each table entry
    // needs one.
    message.replace(message.find("%1"), 2, path);
    return message;
}

// The system reports a missing file and a missing folder on its way alike; the user is told
// which of the two it was.
bool FolderOfPathMissing(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // For "a.txt" or "/a.txt" the folder is the current one or the root, which is taken to exist.
    if (slash == std::string::npos || slash == 0) {
        return false;
    }
    struct stat status { };
    // For "/a/b/c.txt" this tests "/a/b". As stat follows links, a link to a folder counts as a
    // folder, while a plain file in that place counts as missing.
    return stat(path.substr(0, slash).c_str(), &status) != 0 || !S_ISDIR(status.st_mode);
}

} // namespace

// The base class is initialised before the members, so the message is built from the path before
// the path is moved away.
FileError::FileError(FileErrorCause cause, int errorCode, std::string path)
    : std::runtime_error(MessageFor(cause, path))
    , errorCause(cause)
    , platformCode(errorCode)
    , filePath(std::move(path))
{
}

FileError FileError::FromErrno(int errorCode, std::string path)
{
    FileErrorCause cause = CauseOfErrno(errorCode);
    // ENOENT for "/a/b/c.txt" becomes BadPath when "/a/b" is missing; the stored error code stays
    // ENOENT.
    if (cause == FileErrorCause::NotFound && FolderOfPathMissing(path)) {
        cause = FileErrorCause::BadPath;
    }
    return FileError(cause, errorCode, std::move(path));
}

FileErrorCause CauseOfErrno(int errorCode)
{
    for (const ErrnoCause& entry : ErrnoCauses) {
        if (entry.errorCode == errorCode) {
            return entry.cause;
        }
    }
    return FileErrorCause::Generic;
}

std::string FileErrorMessage(const FileError& error)
{
    return MessageFor(error.cause(), error.path());
}

} // namespace vellora
