/*
 * Takes snapshots of a file's identity and compares them field by field. AtName uses lstat, so a
 * link is described itself, and hands the result to Of.
 */
#include "files/io/FileIdentity.h"

#include "files/io/FileError.h"

#include <cerrno>

namespace vellora {

FileIdentity FileIdentity::Of(const struct stat& status)
{
    return { status.st_dev, status.st_ino, status.st_size, status.st_mtim };
}

std::optional<FileIdentity> FileIdentity::AtName(const std::string& path)
{
    struct stat entry { };
    if (lstat(path.c_str(), &entry) != 0) {
        // ENOENT also covers an absent parent folder; other failures, such as EACCES, throw
        // instead of passing for an empty name.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw FileError::FromErrno(errno, path);
    }
    return Of(entry);
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

} // namespace vellora
