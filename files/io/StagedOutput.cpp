#include "files/io/StagedOutput.h"

#include "files/io/FileError.h"
#include "files/io/LeftoverFiles.h"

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
    struct stat entry { };
    if (lstat(finalPath.c_str(), &entry) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw FileError::FromErrno(errno, finalPath);
    }
    // A link is replaced by the rename; what it points to is never written, unless it is the
    // source itself.
    if (S_ISLNK(entry.st_mode)) {
        struct stat target { };
        if (stat(finalPath.c_str(), &target) == 0 && target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
            throw FileError(FileErrorCause::SharingViolation, 0, finalPath);
        }
        return std::nullopt;
    }
    if (entry.st_dev == source.st_dev && entry.st_ino == source.st_ino) {
        throw FileError(FileErrorCause::SharingViolation, 0, finalPath);
    }
    // A file that its owner made read-only is kept from being written, whoever runs the job.
    if (S_ISREG(entry.st_mode) && (entry.st_mode & S_IWUSR) == 0) {
        throw FileError(FileErrorCause::AccessDenied, EACCES, finalPath);
    }
    return PosixFile::OpenExisting(finalPath, PosixFile::Access::Read, PosixFile::Links::Refuse);
}

} // namespace

StagedOutput::StagedOutput(std::string path, const struct stat& source)
    : finalPath(std::move(path))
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
    // Its name changes from here on, the file does not.
    placed = file.Status();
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

bool StagedOutput::PutInPlace(const std::optional<FileIdentity>& agreed)
{
    if (!TakeFinalName(agreed)) {
        return false;
    }
    committed = true;
    file.Close();
    replaced.reset();
    return true;
}

bool StagedOutput::TakeFinalName(const std::optional<FileIdentity>& agreed)
{
    // A free name is taken in one step that fails when another file gets there first.
    const bool taken = file.DiskPath().empty() ? file.LinkAs(finalPath) : file.MoveTo(finalPath);
    if (taken) {
        replaces = false;
        return true;
    }
    if (!agreed) {
        return false;
    }
    if (file.DiskPath().empty()) {
        const std::string folder = FolderOf(finalPath);
        LeftoverFiles::TidyFolder(folder);
        while (!file.LinkAs(LeftoverFiles::NextName(LeftoverFiles::Kind::Output, folder))) { }
    }
    replaces = true;
    return ReplaceAgreed(*agreed);
}

bool StagedOutput::ReplaceAgreed(const FileIdentity& agreed)
{
    if (FileIdentity::AtName(finalPath) != agreed) {
        return false;
    }
    const std::string hidden = file.DiskPath();
    if (!file.ExchangeWith(finalPath)) {
        // Without a swap of names, the look just before the rename is as close as it gets.
        if (rename(hidden.c_str(), finalPath.c_str()) != 0) {
            throw FileError::FromErrno(errno, finalPath);
        }
        return true;
    }
    // The swap is one step, but another program may have saved under the name between the look
    // and the swap: what came out must be the agreed file, or it goes back.
    if (FileIdentity::AtName(hidden) == agreed) {
        unlink(hidden.c_str());
        return true;
    }
    try {
        file.ExchangeWith(hidden);
    } catch (...) {
        // Both files are whole, under each other's names: nothing may be removed now.
        committed = true;
        throw;
    }
    return false;
}

} // namespace vellora
