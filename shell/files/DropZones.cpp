#include "shell/files/DropZones.h"

#include "shell/widgets/ButtonRow.h"

#include <array>

namespace vellora {
namespace {

struct DropZone {
    int left;
    int right;
    int top;
    int bottom;
    FileCommand command;
};

// A zone covers its button and the gap to the next one, the whole height of the row.
constexpr DropZone ZoneOver(int templateX, FileCommand command, int widening = 0)
{
    const int left = ButtonRow::LeftOf(templateX);
    return { left, left + ButtonRow::Pitch - 1 + widening, 0, ButtonRow::ButtonSize - 1, command };
}

// Over FileLock, FileUnlock and Delete; the last zone reaches one pixel further, as the zones
// always have.
constexpr std::array<DropZone, 3> Zones { {
    ZoneOver(ButtonRow::FileLockX, FileCommand::Encrypt),
    ZoneOver(ButtonRow::FileUnlockX, FileCommand::Decrypt),
    ZoneOver(ButtonRow::DeleteX, FileCommand::Shred, 1),
} };

} // namespace

std::optional<FileCommand> FileCommandAt(QPoint point)
{
    for (const DropZone& zone : Zones) {
        if (zone.left <= point.x() && point.x() <= zone.right && zone.top <= point.y() && point.y() <= zone.bottom) {
            return zone.command;
        }
    }
    return std::nullopt;
}

} // namespace vellora
