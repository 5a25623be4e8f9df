#pragma once

#include "files/io/FileIdentity.h"
#include "files/io/PosixFile.h"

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
// the file system cannot make a file without a name, a hidden name stands in (LeftoverFiles),
// which an abandoned output removes and the next job in the folder removes after a kill.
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
    // Gives the output its final name. A file under that name is replaced only when it is the
    // very file `agreed` describes, the one the user agreed to replace, and in one step, from a
    // hidden name that the output takes for that moment alone. Any other file there (saved
    // meanwhile, or made earlier in the same batch) is kept: the output is then dropped and the
    // result is false.
    [[nodiscard]] bool PutInPlace(const std::optional<FileIdentity>& agreed);
    // Takes the final name away again from an output put in place that replaced nothing.
    void Withdraw();

    const std::string& FinalPath() const { return finalPath; }

private:
    // Sends the bytes written since the last time on their way to the disk.
    void StartWriteback();
    bool TakeFinalName(const std::optional<FileIdentity>& agreed);
    bool ReplaceAgreed(const FileIdentity& agreed);
    void Discard();

    std::string finalPath;
    // Putting the output in place replaced a file, or a link, under the final name.
    bool replaces = false;
    std::optional<PosixFile> replaced;
    PosixFile file;
    bool committed = false;
    // The output's identity, taken as it is sealed.
    struct stat placed { };
    off_t written = 0;
    off_t writebackStart = 0;
};

} // namespace vellora
