#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace vellora {

// Fills the buffer; fewer bytes only at the end of the input. Returns the count read.
using StreamRead = std::function<std::size_t(std::span<std::uint8_t>)>;
// Takes every byte or raises.
using StreamWrite = std::function<void(std::span<const std::uint8_t>)>;

// One format's encryption or decryption of a stream, read from its start to its end. What it
// writes is never taken back, so a format that authenticates its chunks writes each one only once
// it has checked it: a reader of the output never gets a byte that was not authenticated, and on
// a failure has the chunks before it.
class StreamCoder {
public:
    virtual ~StreamCoder() = default;

    // False when the head shows another password: nothing has been written then. Raises what the
    // read and the write raise, and the format's own errors.
    [[nodiscard]] virtual bool Run(const StreamRead& read, const StreamWrite& write) = 0;
};

} // namespace vellora
