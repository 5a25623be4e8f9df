#pragma once

#include "files/PosixFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vellora {

// A job's output, written under a temporary name beside its final name and put in place only
// once it is complete and on the disk. Until then a file under the final name stays as it was;
// an output that is abandoned leaves nothing behind.
class StagedOutput {
public:
    // Refuses a final name that is the source itself (through a link as well), that is not a
    // regular file, or that another opener holds. The output takes the source's permission bits.
    StagedOutput(std::string path, const struct stat& source);
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    ~StagedOutput();

    // Appends to the output, raising as PosixFile::Write does. Every few MiB the bytes written so
    // far are sent on their way to the disk, so that Commit's flush does not wait for all of them.
    void Write(std::span<const std::uint8_t> data);

    // Gives the output the times of the status, flushes it, and renames it over the final name.
    void Commit(const struct stat& times);

private:
    std::string finalPath;
    std::optional<PosixFile> replaced;
    PosixFile file;
    bool committed = false;
    off_t written = 0;
    off_t writebackStart = 0;
};

} // namespace vellora
