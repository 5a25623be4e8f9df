#pragma once

#include "files/batch/FileCommand.h"

#include <QPoint>

#include <optional>

namespace vellora {

// Tests the zones over the FileLock, FileUnlock and Delete buttons in that order, bounds
// inclusive, the point in client pixels (negative above or left of the client area); nothing
// outside them.
std::optional<FileCommand> FileCommandAt(QPoint point);

} // namespace vellora
