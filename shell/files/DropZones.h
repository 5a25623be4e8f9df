#pragma once

#include "shell/files/DropCommand.h"

#include <QPoint>

namespace vellora {

// Tests the zones over the FileLock, FileUnlock and Delete buttons in that order, bounds
// inclusive, the point in client pixels (negative above or left of the client area).
DropCommand DropCommandAt(QPoint point);

} // namespace vellora
