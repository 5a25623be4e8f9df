#pragma once

#include "files/PosixFile.h"

#include <string>
#include <sys/stat.h>

namespace vellora {

// Overwrites every byte of a regular file with 0xFE, flushes it to the disk and deletes it.
// Raises FileError when the file cannot be opened, written, synced or closed, and, without
// deleting anything, when its name comes to lead to another file or the file grows before its
// name goes. Returns whether the file was removed: false means it was overwritten but remains.
[[nodiscard]] bool ShredFile(const std::string& path);

// A shredding in its three steps, so that a batch can flush many overwritten files to the disk
// at once between the overwriting and the removal. Opening checks everything that can refuse the
// shredding before a byte is overwritten.
class SourceShred {
public:
    // A link is refused rather than followed: the user chose the link, not a file somewhere else.
    static SourceShred Open(const std::string& path);
    // The very file a job read, open as `source` under `path`, only if it is still as it was read
    // (`asRead`: the same size and modification time) and `path` still leads to it; otherwise
    // FileError names the path and the file is left alone.
    static SourceShred Reopen(PosixFile&& source, const std::string& path, const struct stat& asRead);

    // Checks again that the file is as it was opened, then overwrites it.
    void Overwrite();
    // On the disk before the name goes, or the old bytes could outlive the deletion.
    void Sync() { file.Sync(); }
    // Raises, removing nothing, when the file grew or its name leads elsewhere since it was opened.
    [[nodiscard]] bool Remove();

    const struct stat& Status() const { return status; }

private:
    SourceShred(PosixFile&& openFile, std::string path, const struct stat& expected);
    void RequireUnchanged(const struct stat& expected) const;

    PosixFile file;
    std::string path;
    struct stat status;
};

} // namespace vellora
