#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vellora {

// Where the bytes of an age file come from: a file, a text in memory, a pipe.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills the buffer; fewer bytes only at the end of the source. Returns the count read.
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
};

} // namespace vellora
