#pragma once

#include "files/io/PosixFile.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vellora {

// What became of a file that was to be shredded, when it is still there.
struct ShredOutcome {
    // The file has this many other names, whose data overwriting it would destroy: it was left whole.
    nlink_t otherLinks = 0;
    // The file was overwritten, but its name could not be removed: the system's error number.
    int removeError = 0;

    bool Removed() const { return otherLinks == 0 && removeError == 0; }
};

// Overwrites every byte of a regular file with 0xFE, flushes it to the disk and deletes it.
// Raises FileError when the file cannot be opened, written, synced or closed, and, without
// deleting anything, when its name comes to lead to another file or the file grows before its
// name goes. A file with other hard links is left whole.
[[nodiscard]] ShredOutcome ShredFile(const std::string& path);

// A shredding in its steps, so that a batch can do each step for many files at once: the names
// are taken away, their folders synced, the files overwritten, then flushed to the disk together
// and removed. Opening checks everything that can refuse the shredding before a byte is
// overwritten.
class SourceShred {
public:
    // A link is refused rather than followed: the user chose the link, not a file somewhere else.
    static SourceShred Open(const std::string& path);
    // The very file a job read, open as `source` under `path`, only if it is still as it was read
    // (`asRead`: the same size and modification time) and `path` still leads to it; otherwise
    // FileError names the path and the file is left alone.
    static SourceShred Reopen(PosixFile&& source, const std::string& path, const struct stat& asRead);

    // The file's other hard links: a file that has any is not to be shredded.
    nlink_t OtherLinks() const { return status.st_nlink > 1 ? status.st_nlink - 1 : 0; }

    // Checks again that the file is as it was opened, then takes its name away before a byte of
    // it is overwritten: it moves to a hidden name (LeftoverFiles), which the next job in the
    // folder shreds should this process die, so that the user's name never holds a file half
    // overwritten. Where the folder refuses that (the file may be written, its folder not), the
    // file keeps its name, as it would have kept it after being overwritten.
    void Hide();
    // Gives a hidden file its name back: a failure before it was overwritten spares it.
    void Unhide();
    bool Hidden() const { return currentName != path; }
    // The folder whose entries Hide changed.
    const std::string& Folder() const { return folder; }

    void Overwrite();
    // Overwrite has started: whatever came of it, the file no longer holds what it held.
    bool Touched() const { return touched; }
    // On the disk before the name goes, or the old bytes could outlive the deletion. The bytes
    // alone: they lie where the old ones lay, and the file's times go with it.
    void Sync() { file.SyncData(); }
    // Closes the file, its name left for RemoveName. Raises, closing nothing, when the file grew
    // since it was opened.
    void Release();
    // What stays is said in the outcome: the name could not be removed.
    [[nodiscard]] ShredOutcome RemoveName() const;

    const struct stat& Status() const { return status; }

private:
    SourceShred(PosixFile&& openFile, std::string path, const struct stat& expected);
    void RequireSameContent(const struct stat& expected, const struct stat& now) const;

    PosixFile file;
    std::string path;
    std::string folder;
    // The name the file has now: its own, or the hidden one.
    std::string currentName;
    struct stat status;
    bool touched = false;
};

} // namespace vellora
