#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellora {

// One recipient stanza of a header: its arguments (the first names its type) and its body, the
// file key wrapped for one recipient.
struct Stanza {
    std::vector<std::string> arguments;
    std::vector<std::uint8_t> body;

    bool IsOfType(const std::string& type) const { return !arguments.empty() && arguments.front() == type; }
};

} // namespace vellora
