#pragma once

#include <cstdint>

namespace vellora {

// The progress bar as the file jobs see it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetRange(int minimum, int maximum) = 0;
    // May pass the maximum; a bar shows such a position as full.
    virtual void SetPosition(std::int64_t position) = 0;
};

} // namespace vellora
