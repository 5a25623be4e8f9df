/*
 * Turns errno values into causes and causes into user-facing messages through two constant tables.
 * FromErrno looks up the cause, refines a missing file into a bad path when its folder is absent,
 * and hands the result to the constructor. The constructor builds the text once for what(), while
 * FileErrorMessage builds it anew from the stored cause and path.
 */
#include "files/io/FileError.h"

#include "texts/UserTexts.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace vellora {
namespace {

struct CauseText {
    FileErrorCause cause;
    UserText text;
};

// Message texts by cause.
constexpr std::array<CauseText, 14> CauseTexts { {
    { FileErrorCause::Generic, UserTexts::FileErrorGeneric },
    { FileErrorCause::NotFound, UserTexts::FileErrorNotFound },
    { FileErrorCause::BadPath, UserTexts::FileErrorBadPath },
    { FileErrorCause::TooManyOpenFiles, UserTexts::FileErrorTooManyOpenFiles },
    { FileErrorCause::AccessDenied, UserTexts::FileErrorAccessDenied },
    { FileErrorCause::InvalidFile, UserTexts::FileErrorInvalidFile },
    { FileErrorCause::CurrentFolder, UserTexts::FileErrorCurrentFolder },
    { FileErrorCause::FolderFull, UserTexts::FileErrorFolderFull },
    { FileErrorCause::SeekFailed, UserTexts::FileErrorSeekFailed },
    { FileErrorCause::HardwareIo, UserTexts::FileErrorHardwareIo },
    { FileErrorCause::SharingViolation, UserTexts::FileErrorSharingViolation },
    { FileErrorCause::LockViolation, UserTexts::FileErrorLockViolation },
    { FileErrorCause::DiskFull, UserTexts::FileErrorDiskFull },
    { FileErrorCause::EndOfFile, UserTexts::FileErrorEndOfFile },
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
    // The first row doubles as the fallback for a cause without a row of its own, so Generic must
    // stay at index 0.
    std::string_view text = CauseTexts[0].text;
    for (const CauseText& entry : CauseTexts) {
        if (entry.cause == cause) {
            text = entry.text;
        }
    }
    return FillText(text, { path });
}

// The system reports a missing file and a missing folder on its way alike; the user is told
// which of the two it was.
bool FolderOfPathMissing(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // Neither a bare name such as "a.txt" nor an entry of the root such as "/a.txt" has a folder
    // that could be missing, so no lookup is made.
    if (slash == std::string::npos || slash == 0) {
        return false;
    }
    struct stat status { };
    // stat follows links, so a link to a folder counts as a folder. Any failure of stat counts as
    // missing, whatever its errno.
    return stat(path.substr(0, slash).c_str(), &status) != 0 || !S_ISDIR(status.st_mode);
}

} // namespace

// The base class is initialised before the members, so the message is built from path before
// filePath takes its contents by move.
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
    // With "/a/b/c.txt" and no "/a/b", ENOENT first gives NotFound, then the folder test changes
    // it to BadPath. The stored code remains ENOENT, and since it was passed by value, the extra
    // stat call cannot alter it.
    if (cause == FileErrorCause::NotFound && FolderOfPathMissing(path)) {
        cause = FileErrorCause::BadPath;
    }
    return FileError(cause, errorCode, std::move(path));
}

FileErrorCause CauseOfErrno(int errorCode)
{
    // The first matching row wins, so a second row for the same number would have no effect.
    for (const ErrnoCause& entry : ErrnoCauses) {
        if (entry.errorCode == errorCode) {
            return entry.cause;
        }
    }
    // Unlisted numbers, 0 among them, read as Generic; the FileError built from them still keeps
    // the number itself.
    return FileErrorCause::Generic;
}

std::string FileErrorMessage(const FileError& error)
{
    return MessageFor(error.cause(), error.path());
}

} // namespace vellora
