#include "files/ShredFile.h"

#include "files/FileError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <unistd.h>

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

bool Shred(PosixFile& file, const std::string& path, const struct stat& expected)
{
    constexpr std::size_t ChunkSize = 4096;
    constexpr std::uint8_t FillByte = 0xFE;

    const struct stat status = file.Status();
    // Another program wrote to it since it was read: what it holds now was never protected.
    if (!SameSizeAndTime(expected, status)) {
        throw FileError(FileErrorCause::SharingViolation, 0, path);
    }
    RequireNameLeadsTo(status, path);
    const auto length = static_cast<std::uint64_t>(status.st_size);
    std::uint64_t left = length;
    std::array<std::uint8_t, ChunkSize> chunk;
    chunk.fill(FillByte);
    while (left > 0) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, ChunkSize));
        file.Write(std::span(chunk.data(), count));
        left -= count;
    }
    // On the disk before the name goes, or the old bytes could outlive the deletion.
    file.Sync();
    // Bytes appended meanwhile were not overwritten, and a name saved over meanwhile is not ours.
    if (static_cast<std::uint64_t>(file.Status().st_size) != length) {
        throw FileError(FileErrorCause::SharingViolation, 0, path);
    }
    RequireNameLeadsTo(status, path);
    file.Close();
    return unlink(path.c_str()) == 0;
}

} // namespace

bool ShredFile(const std::string& path)
{
    // A link is refused rather than followed: the user chose the link, not a file somewhere else.
    PosixFile file = PosixFile::OpenExisting(path, PosixFile::Access::ReadWrite, PosixFile::Links::Refuse);
    return Shred(file, path, file.Status());
}

bool ShredFile(PosixFile&& source, const std::string& path, const struct stat& asRead)
{
    PosixFile file = std::move(source).Reopen(PosixFile::Access::ReadWrite);
    return Shred(file, path, asRead);
}

} // namespace vellora
