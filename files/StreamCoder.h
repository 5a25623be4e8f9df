#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vellora {

// One format's encryption or decryption of a stream that comes in pieces of any size. What it
// appends to `released` is written at once and never taken back, so a format that authenticates
// its chunks holds each one until it has checked it: a reader of the output never gets a byte
// that was not authenticated, and on a failure has the chunks before it.
class StreamCoder {
public:
    virtual ~StreamCoder() = default;

    // Takes the next piece of the input. False when the head shows another password: nothing has
    // been released then, and nothing more is taken.
    [[nodiscard]] virtual bool Take(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& released) = 0;
    // The input has ended: releases the rest. False as for Take; a format that can tell raises
    // FileError when the input was cut short.
    [[nodiscard]] virtual bool Finish(std::vector<std::uint8_t>& released) = 0;
};

} // namespace vellora
