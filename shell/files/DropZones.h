#pragma once

#include <QPoint>

namespace vellora {

// The command that a drop starts at once, by where it lands on the main tool window.
enum class DropCommand { None, FileLock, FileUnlock, Delete };

// Tests the zones over the FileLock, FileUnlock and Delete buttons in that order, bounds
// inclusive, the point in client pixels (negative above or left of the client area).
DropCommand DropCommandAt(QPoint point);

} // namespace vellora
