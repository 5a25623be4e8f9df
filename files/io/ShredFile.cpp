#include "files/io/ShredFile.h"

#include "files/io/FileError.h"
#include "files/io/LeftoverFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace vellora {
namespace {

// The name must lead to the open file itself, not to a link or to a file saved over it since.
void RequireNameLeadsTo(const struct stat& file, const std::string& name, const std::string& reportPath)
{
    struct stat entry { };
    if (lstat(name.c_str(), &entry) != 0) {
        throw FileError::FromErrno(errno, reportPath);
    }
    if (S_ISLNK(entry.st_mode)) {
        throw FileError(FileErrorCause::AccessDenied, EINVAL, reportPath);
    }
    if (entry.st_dev != file.st_dev || entry.st_ino != file.st_ino) {
        throw FileError(FileErrorCause::SharingViolation, 0, reportPath);
    }
}

// The folder refuses a change of its entries to this user, or altogether.
bool RefusedByFolder(int errorCode)
{
    return errorCode == EACCES || errorCode == EPERM || errorCode == EROFS;
}

} // namespace

ShredOutcome ShredFile(const std::string& path)
{
    SourceShred shred = SourceShred::Open(path);
    if (shred.OtherLinks() > 0) {
        return { shred.OtherLinks(), 0 };
    }
    shred.Hide();
    PosixFile::SyncFolder(shred.Folder(), path);
    try {
        shred.Overwrite();
    } catch (const FileError&) {
        // The name is gone and the bytes no longer whole: what is left of the file goes too. A
        // file found changed before a byte was overwritten gets its name back.
        if (!shred.Touched()) {
            shred.Unhide();
        } else if (shred.Hidden()) {
            shred.Release();
            static_cast<void>(shred.RemoveName());
        }
        throw;
    }
    shred.Sync();
    shred.Release();
    return shred.RemoveName();
}

SourceShred SourceShred::Open(const std::string& path)
{
    PosixFile file = PosixFile::OpenExisting(path, PosixFile::Access::ReadWrite, PosixFile::Links::Refuse);
    const struct stat status = file.Status();
    return SourceShred(std::move(file), path, status);
}

SourceShred SourceShred::Reopen(PosixFile&& source, const std::string& path, const struct stat& asRead)
{
    return SourceShred(std::move(source).Reopen(PosixFile::Access::ReadWrite), path, asRead);
}

SourceShred::SourceShred(PosixFile&& openFile, std::string filePath, const struct stat& expected)
    : file(std::move(openFile))
    , path(std::move(filePath))
    , folder(FolderOf(path))
    , currentName(path)
    , status(file.Status())
{
    RequireSameContent(expected, status);
    RequireNameLeadsTo(status, currentName, path);
}

void SourceShred::RequireSameContent(const struct stat& expected, const struct stat& now) const
{
    // Another program wrote to it since it was read: what it holds now was never protected.
    if (!SameSizeAndTime(expected, now)) {
        throw FileError(FileErrorCause::SharingViolation, 0, path);
    }
}

void SourceShred::Hide()
{
    // Whether the file is still as it was opened is looked at once more just before the
    // overwriting, which a change could still come before; a hidden file gets its name back then.
    LeftoverFiles::TidyFolder(folder);
    // The hidden name is this process's own and new, so a plain rename replaces nothing.
    const std::string hidden = LeftoverFiles::NextName(LeftoverFiles::Kind::Shredding, folder);
    if (rename(path.c_str(), hidden.c_str()) != 0) {
        if (RefusedByFolder(errno)) {
            return;
        }
        throw FileError::FromErrno(errno, path);
    }
    currentName = hidden;
    // Another program may have saved under the name since it was opened: then that file is what
    // moved, and it goes back.
    try {
        RequireNameLeadsTo(status, currentName, path);
    } catch (const FileError&) {
        Unhide();
        throw;
    }
}

void SourceShred::Unhide()
{
    if (currentName == path) {
        return;
    }
    // Never over a file saved under the name meanwhile; where there is no such rename, a link
    // refuses a taken name as well.
    if (renameat2(AT_FDCWD, currentName.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if ((errno != EINVAL && errno != ENOSYS) || link(currentName.c_str(), path.c_str()) != 0) {
            throw FileError::FromErrno(errno, path);
        }
        unlink(currentName.c_str());
    }
    currentName = path;
}

void SourceShred::Overwrite()
{
    RequireSameContent(status, file.Status());
    // The hidden name is this process's own; only a name the file kept can have changed.
    if (!Hidden()) {
        RequireNameLeadsTo(status, currentName, path);
    }
    touched = true;
    constexpr std::size_t ChunkSize = 4096;
    constexpr std::uint8_t FillByte = 0xFE;

    std::uint64_t left = static_cast<std::uint64_t>(status.st_size);
    std::array<std::uint8_t, ChunkSize> chunk;
    chunk.fill(FillByte);
    while (left > 0) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, ChunkSize));
        file.Write(std::span(chunk.data(), count));
        left -= count;
    }
}

void SourceShred::Release()
{
    // Bytes appended meanwhile, by a program that held the file open, were not overwritten:
    // they are that program's, and the file gets its name back for it.
    if (file.Status().st_size != status.st_size) {
        Unhide();
        throw FileError(FileErrorCause::SharingViolation, 0, path);
    }
    // As when overwriting: only a name the file kept can have changed.
    if (!Hidden()) {
        RequireNameLeadsTo(status, currentName, path);
    }
    file.Close();
}

ShredOutcome SourceShred::RemoveName() const
{
    if (unlink(currentName.c_str()) != 0) {
        return { 0, errno };
    }
    return {};
}

} // namespace vellora
