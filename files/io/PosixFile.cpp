#include "files/io/PosixFile.h"

#include "files/io/FileError.h"
#include "files/io/LeftoverFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace vellora {
namespace {

PosixFile::ReadCall& ReadCallOverride()
{
    static PosixFile::ReadCall call;
    return call;
}

PosixFile::WriteCall& WriteCallOverride()
{
    static PosixFile::WriteCall call;
    return call;
}

PosixFile::AnonymousCall& AnonymousCallOverride()
{
    static PosixFile::AnonymousCall call;
    return call;
}

int OpenFlags(PosixFile::Access access, PosixFile::Links links)
{
    const int accessFlags = access == PosixFile::Access::Read ? O_RDONLY
        : access == PosixFile::Access::Write                  ? O_WRONLY
                                                              : O_RDWR;
    // Non-blocking so that opening a FIFO does not wait for a writer before it can be refused.
    const int flags = accessFlags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    return links == PosixFile::Links::Refuse ? flags | O_NOFOLLOW : flags;
}

int OpenRetrying(const std::string& path, int flags)
{
    int opened = -1;
    do {
        opened = open(path.c_str(), flags);
    } while (opened < 0 && errno == EINTR);
    return opened;
}

void RefuseUnlessRegular(const struct stat& status, const std::string& path)
{
    if (!S_ISREG(status.st_mode)) {
        throw FileError(FileErrorCause::AccessDenied, S_ISDIR(status.st_mode) ? EISDIR : EINVAL, path);
    }
}

} // namespace

PosixFile::PosixFile(int openDescriptor, std::string pathOnDisk, std::string pathReported)
    : descriptor(openDescriptor)
    , diskPath(std::move(pathOnDisk))
    , reportPath(std::move(pathReported))
{
}

PosixFile PosixFile::OpenExisting(const std::string& path, Access access, Links links)
{
    // Looked at before opening, so that no device or FIFO is opened at all.
    struct stat before { };
    if ((links == Links::Follow ? stat(path.c_str(), &before) : lstat(path.c_str(), &before)) != 0) {
        throw FileError::FromErrno(errno, path);
    }
    RefuseUnlessRegular(before, path);
    // Files read ahead of their turn, or after a failure ends the batch, must look untouched; only
    // the owner (or a privileged user) may ask for that, anyone else is opened as usual.
    const int flags = OpenFlags(access, links);
    int opened = OpenRetrying(path, access == Access::Read ? flags | O_NOATIME : flags);
    if (opened < 0 && errno == EPERM && access == Access::Read) {
        opened = OpenRetrying(path, flags);
    }
    if (opened < 0) {
        throw FileError::FromErrno(errno, path);
    }
    PosixFile file(opened, path, path);
    // The path may have been replaced between the look and the opening.
    RefuseUnlessRegular(file.Status(), path);
    if (flock(opened, LOCK_EX | LOCK_NB) != 0) {
        file.Fail(errno);
    }
    if (fcntl(opened, F_SETFL, fcntl(opened, F_GETFL) & ~O_NONBLOCK) != 0) {
        file.Fail(errno);
    }
    return file;
}

PosixFile PosixFile::CreateInFolder(const std::string& folder, const std::string& reportPath)
{
    // Whatever a killed process left here goes before this job adds its own.
    LeftoverFiles::TidyFolder(folder);
    const AnonymousCall& call = AnonymousCallOverride();
    constexpr int AnonymousFlags = O_TMPFILE | O_RDWR | O_CLOEXEC;
    const int anonymous
        = call ? call(folder.c_str(), AnonymousFlags, 0600) : open(folder.c_str(), AnonymousFlags, 0600);
    if (anonymous >= 0) {
        return PosixFile(anonymous, {}, reportPath);
    }
    // These say that the file system cannot make a file without a name; anything else is real.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw FileError::FromErrno(errno, reportPath);
    }
    for (;;) {
        const std::string hidden = LeftoverFiles::NextName(LeftoverFiles::Kind::Output, folder);
        const int created = open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (created >= 0) {
            return PosixFile(created, hidden, reportPath);
        }
        if (errno != EEXIST) {
            throw FileError::FromErrno(errno, reportPath);
        }
    }
}

PosixFile PosixFile::Duplicate(int descriptor, const std::string& reportPath)
{
    const int own = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        throw FileError::FromErrno(errno, reportPath);
    }
    return PosixFile(own, {}, reportPath);
}

PosixFile::PosixFile(PosixFile&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1))
    , diskPath(std::move(other.diskPath))
    , reportPath(std::move(other.reportPath))
{
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept
{
    if (this != &other) {
        if (descriptor >= 0) {
            close(descriptor);
        }
        descriptor = std::exchange(other.descriptor, -1);
        diskPath = std::move(other.diskPath);
        reportPath = std::move(other.reportPath);
    }
    return *this;
}

PosixFile::~PosixFile()
{
    if (descriptor >= 0) {
        close(descriptor);
    }
}

std::size_t PosixFile::Read(std::span<std::uint8_t> buffer)
{
    const ReadCall& call = ReadCallOverride();
    std::size_t done = 0;
    while (done < buffer.size()) {
        std::uint8_t* to = buffer.data() + done;
        const std::size_t left = buffer.size() - done;
        const ssize_t count = call ? call(descriptor, to, left) : read(descriptor, to, left);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
        }
        if (count == 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return done;
}

void PosixFile::Write(std::span<const std::uint8_t> data)
{
    const WriteCall& call = WriteCallOverride();
    std::size_t done = 0;
    while (done < data.size()) {
        const std::uint8_t* from = data.data() + done;
        const std::size_t left = data.size() - done;
        const ssize_t count = call ? call(descriptor, from, left) : write(descriptor, from, left);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
        }
        // A write that places nothing at all can only mean there is no room.
        if (count == 0) {
            Fail(ENOSPC);
        }
        done += static_cast<std::size_t>(count);
    }
}

struct stat PosixFile::Status() const
{
    struct stat status { };
    if (fstat(descriptor, &status) != 0) {
        Fail(errno);
    }
    return status;
}

void PosixFile::SeekTo(off_t offset)
{
    if (lseek(descriptor, offset, SEEK_SET) < 0) {
        Fail(errno);
    }
}

void PosixFile::SetPermissions(mode_t mode)
{
    if (fchmod(descriptor, mode) != 0) {
        Fail(errno);
    }
}

void PosixFile::SetTimes(const struct stat& times)
{
    const timespec both[2] = { times.st_atim, times.st_mtim };
    if (futimens(descriptor, both) != 0) {
        Fail(errno);
    }
}

void PosixFile::Sync()
{
    Flush(fsync);
}

void PosixFile::SyncData()
{
    Flush(fdatasync);
}

void PosixFile::Flush(int (*flush)(int descriptor))
{
    int result = 0;
    do {
        result = flush(descriptor);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        Fail(errno);
    }
}

void PosixFile::AdviseSequential()
{
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void PosixFile::StartWriteback(off_t offset, off_t length)
{
    sync_file_range(descriptor, offset, length, SYNC_FILE_RANGE_WRITE);
}

void PosixFile::Close()
{
    // The descriptor is gone after close, whatever it reports.
    const int closing = std::exchange(descriptor, -1);
    if (close(closing) != 0 && errno != EINTR) {
        Fail(errno);
    }
}

PosixFile PosixFile::Reopen(Access access) &&
{
    // The descriptor's entry in /proc leads to its file even once the name leads elsewhere.
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    const int opened = open(self.c_str(), OpenFlags(access, Links::Follow) & ~O_NONBLOCK);
    if (opened < 0) {
        Fail(errno);
    }
    PosixFile file(opened, diskPath, reportPath);
    // Other openers may take the file between the two holds; the new one then fails as theirs would.
    Close();
    if (flock(opened, LOCK_EX | LOCK_NB) != 0) {
        file.Fail(errno);
    }
    return file;
}

bool PosixFile::LinkAs(const std::string& path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc, the descriptor itself names the file where the process may do that.
    if (linked != 0 && errno == ENOENT) {
        linked = linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
    }
    if (linked != 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw FileError::FromErrno(errno, reportPath);
    }
    diskPath = path;
    return true;
}

bool PosixFile::MoveTo(const std::string& path)
{
    if (renameat2(AT_FDCWD, diskPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            throw FileError::FromErrno(errno, reportPath);
        }
        // Without a rename that refuses a taken name, a second name is as good: link refuses too.
        if (link(diskPath.c_str(), path.c_str()) != 0) {
            if (errno == EEXIST) {
                return false;
            }
            throw FileError::FromErrno(errno, reportPath);
        }
        unlink(diskPath.c_str());
    }
    diskPath = path;
    return true;
}

bool PosixFile::ExchangeWith(const std::string& path)
{
    if (renameat2(AT_FDCWD, diskPath.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno == EINVAL || errno == ENOSYS) {
            return false;
        }
        throw FileError::FromErrno(errno, reportPath);
    }
    diskPath = path;
    return true;
}

void PosixFile::SetAnonymousCall(AnonymousCall call)
{
    AnonymousCallOverride() = std::move(call);
}

void PosixFile::SetReadCall(ReadCall call)
{
    ReadCallOverride() = std::move(call);
}

void PosixFile::SetWriteCall(WriteCall call)
{
    WriteCallOverride() = std::move(call);
}

void PosixFile::Fail(int errorCode) const
{
    throw FileError::FromErrno(errorCode, reportPath);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SameSizeAndTime(const struct stat& before, const struct stat& after)
{
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec
        && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

void PosixFile::SyncFolder(const std::string& folder, const std::string& reportPath)
{
    const int opened = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        throw FileError::FromErrno(errno, reportPath);
    }
    PosixFile file(opened, folder, reportPath);
    // Some file systems cannot sync a folder and say so with EINVAL; their entries are as safe as they get.
    if (fsync(opened) != 0 && errno != EINVAL) {
        file.Fail(errno);
    }
    file.Close();
}

} // namespace vellora
