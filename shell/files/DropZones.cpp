#include "shell/files/DropZones.h"

#include <array>

namespace vellora {
namespace {

struct DropZone {
    int left;
    int right;
    int top;
    int bottom;
    DropCommand command;
};

// Over the third, fourth and fifth button of the window's row; the last zone reaches one pixel
// past its button.
constexpr std::array<DropZone, 3> Zones { {
    { 79, 115, 0, 35, DropCommand::FileLock },
    { 116, 152, 0, 35, DropCommand::FileUnlock },
    { 153, 190, 0, 35, DropCommand::Delete },
} };

} // namespace

DropCommand DropCommandAt(QPoint point)
{
    for (const DropZone& zone : Zones) {
        if (zone.left <= point.x() && point.x() <= zone.right && zone.top <= point.y() && point.y() <= zone.bottom) {
            return zone.command;
        }
    }
    return DropCommand::None;
}

} // namespace vellora
