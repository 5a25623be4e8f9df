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

// Shreds the very file a job read, open as `source` under `path`, only if it is still as it was
// read (`asRead`: the same size and modification time) and `path` still leads to it; otherwise
// FileError names the path and the file is left alone.
[[nodiscard]] bool ShredFile(PosixFile&& source, const std::string& path, const struct stat& asRead);

} // namespace vellora
