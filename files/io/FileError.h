#pragma once

#include <stdexcept>
#include <string>

namespace vellora {

// The causes a failed file operation is reported with; each has one message text.
enum class FileErrorCause {
    Generic,
    NotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    InvalidFile,
    CurrentFolder,
    FolderFull,
    SeekFailed,
    HardwareIo,
    SharingViolation,
    LockViolation,
    DiskFull,
    EndOfFile,
};

// The failure of a file operation: its cause, the platform's error code (errno, 0 when none)
// and the path of the file concerned.
class FileError : public std::runtime_error {
public:
    FileError(FileErrorCause cause, int errorCode, std::string path);

    // Builds the error for a failed system call from its errno value.
    static FileError FromErrno(int errorCode, std::string path);

    FileErrorCause cause() const { return errorCause; }
    int errorCode() const { return platformCode; }
    const std::string& path() const { return filePath; }

private:
    FileErrorCause errorCause;
    int platformCode;
    std::string filePath;
};

FileErrorCause CauseOfErrno(int errorCode);

// The whole message text (UTF-8) for the error's cause with the path in place of %1.
std::string FileErrorMessage(const FileError& error);

} // namespace vellora
