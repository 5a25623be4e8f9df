#pragma once

#include "files/batch/FileCommand.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

// What a later start of the program hands to the window that is open.
struct HandOver {
    // Without one the paths are only selected.
    std::optional<FileCommand> command;
    // Absolute, in command-line order.
    std::vector<std::string> paths;
    // The launcher's XDG_ACTIVATION_TOKEN, with which a Wayland window may come to the front.
    std::string activationToken;
};

// The bytes of a hand-over on the window's socket: a head line "vellora-hand-over/1 SIZE", then
// SIZE bytes of fields each ended by a NUL: the command's option (empty for none), the token, the
// paths. Whoever sends it, the window reads it as outside input: Decode takes nothing but this.
class HandOverMessage {
public:
    // Far beyond any command line, which the system caps at a few MiB.
    static constexpr std::size_t MaxSize = 16 * 1024 * 1024;

    // The window's one-byte answer once it holds the whole message.
    static constexpr char Acknowledgement = 'K';

    enum class Status { Incomplete, Complete, Invalid };

    static std::string Encode(const HandOver& handOver);

    // Reads the bytes received so far into handOver once they are a whole message; Invalid for
    // anything else, bytes after the message included.
    static Status Decode(std::string_view received, HandOver& handOver);
};

} // namespace vellora
