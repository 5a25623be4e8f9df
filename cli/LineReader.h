#pragma once

#include "secrets/Secret.h"

#include <cstddef>
#include <stdexcept>

namespace vellora {

// The longest line read, in bytes without its ending: far beyond any password typed, and a
// bound for an input that never ends (/dev/zero) or has no line ending.
inline constexpr std::size_t MaxLineLength = 4096;

// A line longer than MaxLineLength; nothing more of it is read.
class LineTooLong : public std::length_error {
public:
    LineTooLong();
};

// Reads from the descriptor up to the first "\n" or the end of the input, one byte at a time so
// that nothing after the line is taken from a shared input. The line ending ("\n" or "\r\n") is
// not kept. Returns false when the input ended before its first byte. Raises std::system_error
// when reading fails, and LineTooLong for a line longer than MaxLineLength.
bool ReadFirstLine(int fd, Secret& line);

} // namespace vellora
