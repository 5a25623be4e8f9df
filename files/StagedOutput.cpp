#include "files/StagedOutput.h"

#include "files/FileError.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace vellora {
namespace {

constexpr off_t WritebackStride = off_t { 4 } << 20;

// Holds an existing file under the final name, as a job that emptied it in place would have.
std::optional<PosixFile> HoldReplaced(const std::string& finalPath, const struct stat& source)
{
    struct stat target { };
    if (stat(finalPath.c_str(), &target) == 0 && target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
        throw FileError(FileErrorCause::SharingViolation, 0, finalPath);
    }
    struct stat entry { };
    if (lstat(finalPath.c_str(), &entry) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw FileError::FromErrno(errno, finalPath);
    }
    // A link is replaced by the rename; what it points to is never written.
    if (S_ISLNK(entry.st_mode)) {
        return std::nullopt;
    }
    // A file that its owner made read-only is kept from being written, whoever runs the job.
    if (S_ISREG(entry.st_mode) && (entry.st_mode & S_IWUSR) == 0) {
        throw FileError(FileErrorCause::AccessDenied, EACCES, finalPath);
    }
    return PosixFile::OpenExisting(finalPath, PosixFile::Access::Read, PosixFile::Links::Refuse);
}

bool NameTaken(const std::string& path)
{
    struct stat entry { };
    return lstat(path.c_str(), &entry) == 0;
}

} // namespace

StagedOutput::StagedOutput(std::string path, const struct stat& source)
    : finalPath(std::move(path))
    , replaces(NameTaken(this->finalPath))
    , replaced(HoldReplaced(this->finalPath, source))
    , file(PosixFile::CreateInFolder(FolderOf(this->finalPath), this->finalPath))
{
    try {
        file.SetPermissions(source.st_mode & 0777);
    } catch (...) {
        Discard();
        throw;
    }
}

StagedOutput::~StagedOutput()
{
    if (!committed) {
        Discard();
    }
}

void StagedOutput::Discard()
{
    if (!file.DiskPath().empty()) {
        unlink(file.DiskPath().c_str());
    }
}

void StagedOutput::Write(std::span<const std::uint8_t> data)
{
    file.Write(data);
    written += static_cast<off_t>(data.size());
    if (written - writebackStart >= WritebackStride) {
        StartWriteback();
    }
}

void StagedOutput::Seal(const struct stat& times)
{
    file.SetTimes(times);
    if (written > writebackStart) {
        StartWriteback();
    }
}

void StagedOutput::StartWriteback()
{
    file.StartWriteback(writebackStart, written - writebackStart);
    writebackStart = written;
}

void StagedOutput::Withdraw()
{
    struct stat entry { };
    // Only while the name still leads to this output: another program may have saved over it.
    if (!replaces && lstat(finalPath.c_str(), &entry) == 0 && entry.st_dev == placed.st_dev
        && entry.st_ino == placed.st_ino) {
        unlink(finalPath.c_str());
    }
}

void StagedOutput::PutInPlace()
{
    TakeFinalName();
    placed = file.Status();
    committed = true;
    file.Close();
    replaced.reset();
}

void StagedOutput::TakeFinalName()
{
    if (file.DiskPath().empty()) {
        if (file.LinkAs(finalPath)) {
            return;
        }
        // A killed process leaves the complete output under this name, never a part of it.
        std::string hidden;
        for (unsigned attempt = 0; hidden.empty(); ++attempt) {
            const std::string candidate
                = FolderOf(finalPath) + "/.vellora-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
            if (file.LinkAs(candidate)) {
                hidden = candidate;
            }
        }
    }
    if (rename(file.DiskPath().c_str(), finalPath.c_str()) != 0) {
        throw FileError::FromErrno(errno, finalPath);
    }
}

} // namespace vellora
