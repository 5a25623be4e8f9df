#include "files/ShredFile.h"

#include "files/FileError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <unistd.h>
#include <utility>

namespace vellora {
namespace {

// The name must lead to the open file itself, not to a link or to a file saved over it since.
void RequireNameLeadsTo(const struct stat& file, const std::string& path)
{
    struct stat entry { };
    if (lstat(path.c_str(), &entry) != 0) {
        throw FileError::FromErrno(errno, path);
    }
    if (S_ISLNK(entry.st_mode)) {
        throw FileError(FileErrorCause::AccessDenied, EINVAL, path);
    }
    if (entry.st_dev != file.st_dev || entry.st_ino != file.st_ino) {
        throw FileError(FileErrorCause::SharingViolation, 0, path);
    }
}

} // namespace

bool ShredFile(const std::string& path)
{
    SourceShred shred = SourceShred::Open(path);
    shred.Overwrite();
    shred.Sync();
    return shred.Remove();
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
    , status(file.Status())
{
    RequireUnchanged(expected);
}

void SourceShred::RequireUnchanged(const struct stat& expected) const
{
    // Another program wrote to it since it was read: what it holds now was never protected.
    if (!SameSizeAndTime(expected, file.Status())) {
        throw FileError(FileErrorCause::SharingViolation, 0, path);
    }
    RequireNameLeadsTo(status, path);
}

void SourceShred::Overwrite()
{
    RequireUnchanged(status);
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

bool SourceShred::Remove()
{
    // Bytes appended meanwhile were not overwritten, and a name saved over meanwhile is not ours.
    if (file.Status().st_size != status.st_size) {
        throw FileError(FileErrorCause::SharingViolation, 0, path);
    }
    RequireNameLeadsTo(status, path);
    file.Close();
    return unlink(path.c_str()) == 0;
}

} // namespace vellora
