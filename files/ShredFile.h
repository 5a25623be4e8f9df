#pragma once

#include <string>

namespace vellora {

// Overwrites every byte of a regular file with 0xFE, flushes it to the disk and deletes it.
// Raises FileError when the file cannot be opened, written, synced or closed. Returns whether
// the file was removed: false means it was overwritten but remains.
[[nodiscard]] bool ShredFile(const std::string& path);

} // namespace vellora
