#pragma once

#include "cli/Password.h"

namespace vellora {

// Reads from the descriptor up to the first "\n" or the end of the input, one byte at a time so
// that nothing after the line is taken from a shared input. The line ending ("\n" or "\r\n") is
// not kept. Returns false when the input ended before its first byte. Raises std::system_error
// when reading fails.
bool ReadFirstLine(int fd, Password& line);

} // namespace vellora
