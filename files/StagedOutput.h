#pragma once

#include "files/PosixFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vellora {

// A job's output, written to a file without a name in the final name's folder and given that
// name only once it is complete and on the disk. Until then a file under the final name stays as
// it was; an output that is abandoned, or whose process is killed, leaves nothing behind. Where
// the file system cannot make a file without a name, a hidden temporary name stands in, which
// only an abandoned output removes.
class StagedOutput {
public:
    // Refuses a final name that is the source itself (through a link as well), that is not a
    // regular file, or that another opener holds. The output takes the source's permission bits.
    StagedOutput(std::string path, const struct stat& source);
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    ~StagedOutput();

    // Appends to the output, raising as PosixFile::Write does. Every few MiB the bytes written so
    // far are sent on their way to the disk, so that the flush does not wait for all of them.
    void Write(std::span<const std::uint8_t> data);

    // Finishing in steps, so that a batch can flush many outputs at once and sync each folder
    // once: the times, the flush, then the final name, whose folder the caller syncs. Sealing
    // also sends the bytes not yet on their way to the disk, so that the flush finds little to do.
    void Seal(const struct stat& times);
    void Sync() { file.Sync(); }
    // An existing file under the final name is replaced in one step by a rename, from a hidden
    // name that the file takes for that moment alone.
    void PutInPlace();
    // Takes the final name away again from an output put in place that replaced nothing.
    void Withdraw();

    const std::string& FinalPath() const { return finalPath; }

private:
    // Sends the bytes written since the last time on their way to the disk.
    void StartWriteback();
    void TakeFinalName();
    void Discard();

    std::string finalPath;
    // Putting the output in place replaces a file, or a link, under the final name.
    bool replaces = false;
    std::optional<PosixFile> replaced;
    PosixFile file;
    bool committed = false;
    // The output's identity once put in place.
    struct stat placed { };
    off_t written = 0;
    off_t writebackStart = 0;
};

} // namespace vellora
