#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vellora {

// Which file a name led to at one moment, and its size and modification time then, so that a
// later look can tell whether the name still leads to that very file, unchanged. A link counts
// as itself, not as what it points to.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    static FileIdentity Of(const struct stat& status);
    // What the name leads to now; nullopt when nothing is there.
    static std::optional<FileIdentity> AtName(const std::string& path);

    bool operator==(const FileIdentity& other) const;
};

} // namespace vellora
