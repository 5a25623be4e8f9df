#pragma once

#include "files/io/PosixFile.h"
#include "files/io/ShredFile.h"
#include "files/io/StagedOutput.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace vellora {

// A file's work done as far as it can go beside the work on other files, touching nothing that
// the user sees: the output written without a name and given the source's times, the source
// still held. Putting the output in place and shredding the source are left to a FileGroup, which
// does them in the batch's order.
struct PreparedFile {
    std::string path;
    // The job skipped the file with this message; nothing else is set.
    std::string skipMessage;
    std::unique_ptr<StagedOutput> output;
    // The source as it was read, to be shredded once its output is on the disk.
    std::optional<PosixFile> source;
    struct stat sourceStatus { };
    // The file itself, to be shredded: opened and checked, not yet overwritten.
    std::optional<SourceShred> shred;
    // The skip is for a wrong password, rather than a file that could not be opened otherwise.
    bool wrongPassword = false;
};

} // namespace vellora
