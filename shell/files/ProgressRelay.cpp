/*
 * Turns a job's progress calls into signals, clamping each position into the range and dropping
 * repeats.
 */
#include "shell/files/ProgressRelay.h"

#include <algorithm>

namespace vellora {

void ProgressRelay::SetRange(int minimum, int maximum)
{
    rangeMinimum = minimum;
    rangeMaximum = maximum;
    // Forgets the last position, so that the same one is sent again after a new range.
    lastPosition = -1;
    emit rangeChanged(minimum, maximum);
}

void ProgressRelay::SetPosition(std::int64_t position)
{
    const std::int64_t shown = std::clamp<std::int64_t>(position, rangeMinimum, rangeMaximum);
    // With a range of 0 to 100, position 120 is sent as 100 and a following 150 is dropped as a
    // repeat.
    if (shown == lastPosition) {
        return;
    }
    lastPosition = shown;
    emit positionChanged(static_cast<int>(shown));
}

} // namespace vellora
