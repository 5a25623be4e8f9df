#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vellora {

// One open regular file. Every failure raises FileError naming the file as the user knows it.
class PosixFile {
public:
    enum class Access { Read, Write, ReadWrite };
    enum class Links { Follow, Refuse };

    // Opens an existing regular file and holds it against other openers of this program with an
    // exclusive lock; a file another opener holds gives a sharing violation. Folders, FIFOs,
    // devices and sockets are refused without waiting on them. Reading leaves the file's
    // last-access time as it was wherever the system lets this user ask for that.
    static PosixFile OpenExisting(const std::string& path, Access access, Links links);

    // Creates a new, empty file in the folder, readable and writable by its owner only: one
    // without a name where the file system allows it (DiskPath() is then empty), so that nothing
    // is left if the process dies, else under a hidden name that LeftoverFiles gives and takes
    // away again should this process die. Failures name reportPath.
    static PosixFile CreateInFolder(const std::string& folder, const std::string& reportPath);

    // A descriptor that the process was given (standard input or output), whatever it is: a
    // pipe, a terminal or a file. It is duplicated, so that closing this one leaves it open.
    static PosixFile Duplicate(int descriptor, const std::string& reportPath);

    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&& other) noexcept;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    ~PosixFile();

    // Fills the buffer; fewer bytes only at the end of the file. Returns the count read.
    std::size_t Read(std::span<std::uint8_t> buffer);
    // Writes every byte or raises; a write that cannot place all its bytes is disk full.
    void Write(std::span<const std::uint8_t> data);

    // Moves the position that Read goes on from, counted from the start of the file.
    void SeekTo(off_t offset);

    struct stat Status() const;
    void SetPermissions(mode_t mode);
    // The last-access and last-write times of the given status, to the nanosecond.
    void SetTimes(const struct stat& times);
    void Sync();
    // The bytes only, and what it takes to read them back; not the times.
    void SyncData();
    // Tells the system that the file is read once from start to end, so that it reads further ahead.
    void AdviseSequential();
    // Starts writing a range of the file to the disk without waiting for it, so that a later Sync
    // finds little left to do. Only a request: it reports nothing, and Sync still reports failures.
    void StartWriteback(off_t offset, off_t length);
    void Close();

    // Opens the very file that this one is, whatever its name now leads to, with another access,
    // and takes over the hold against other openers; this one is closed.
    PosixFile Reopen(Access access) &&;

    // Gives a file made without a name the name `path`. Returns false, doing nothing, when the
    // name is taken.
    bool LinkAs(const std::string& path);
    // Gives a file that has a name (DiskPath) the name `path` instead, in one step that fails,
    // returning false and doing nothing, when something else gets the name first.
    bool MoveTo(const std::string& path);
    // Swaps this file's name with `path`'s in one step, so that `path` leads to this file and this
    // file's old name to what `path` led to. Returns false, doing nothing, where the file system
    // cannot swap names.
    bool ExchangeWith(const std::string& path);

    // The name the file has on disk; empty for a file made without one.
    const std::string& DiskPath() const { return diskPath; }

    // Stand in for the read and write system calls of every file of this layer, so that a test
    // can cut them short, fail them or count them; an empty function restores the system call.
    using ReadCall = std::function<ssize_t(int descriptor, void* data, std::size_t count)>;
    using WriteCall = std::function<ssize_t(int descriptor, const void* data, std::size_t count)>;
    static void SetReadCall(ReadCall call);
    static void SetWriteCall(WriteCall call);
    // Stands in for making files without a name, so that a test can take that away as file
    // systems without it do (the call then returns -1 with errno set).
    using AnonymousCall = std::function<int(const char* folder, int flags, mode_t mode)>;
    static void SetAnonymousCall(AnonymousCall call);

    // Flushes a folder's entries to the disk, so that a rename or removal in it survives a crash.
    static void SyncFolder(const std::string& folder, const std::string& reportPath);

private:
    PosixFile(int descriptor, std::string diskPath, std::string reportPath);
    [[noreturn]] void Fail(int errorCode) const;
    // fsync or fdatasync, again when a signal cuts it short.
    void Flush(int (*flush)(int descriptor));

    int descriptor = -1;
    std::string diskPath;
    std::string reportPath;
};

// The folder a path lies in, as a path to open; "." for a bare name.
std::string FolderOf(const std::string& path);

// Whether two statuses of a file show the same size and modification time, as when nothing
// wrote to it between them.
bool SameSizeAndTime(const struct stat& before, const struct stat& after);

} // namespace vellora
