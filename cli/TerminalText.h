#pragma once

#include <string>
#include <string_view>

namespace vellora {

// The text as it may be written to a terminal: every control character (bytes 0x00-0x1F and
// 0x7F, and U+0080-U+009F) shows as '?', as ls does on a terminal, so that a file name holding
// an escape sequence cannot clear the screen or retitle the window. Everything else is kept.
std::string ShownOnTerminal(std::string_view text);

} // namespace vellora
