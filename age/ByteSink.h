#pragma once

#include <cstdint>
#include <span>

namespace vellora {

// Where the bytes of an age file go: a staged output, a text in memory.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes every byte or raises.
    virtual void Write(std::span<const std::uint8_t> data) = 0;
};

} // namespace vellora
