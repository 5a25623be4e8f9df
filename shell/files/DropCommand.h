#pragma once

namespace vellora {

// The command that dropped files start at once: by where a drop lands on the main tool window,
// or as the command line (or another start of the program) asks for it.
enum class DropCommand { None, FileLock, FileUnlock, Delete };

} // namespace vellora
