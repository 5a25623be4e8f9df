#pragma once

#include "shell/HandOverMessage.h"

#include <chrono>
#include <string>

namespace vellora {

// A later start's side of the hand-over: sends the files to the window listening on the socket.
// Qt-free, so that it runs before the toolkit starts.
class HandOverClient {
public:
    enum class Result {
        // The window took the files.
        Delivered,
        // No window listens: no socket there, or one that a window left when it was killed.
        NoWindow,
        // Something listens but did not take them within the patience, or is not this user.
        Unanswered,
    };

    // The window acknowledges a message once it has read it whole: it then acts on it when it is
    // free, and this start has nothing more to do.
    static Result Send(const std::string& socketPath, const HandOver& handOver, std::chrono::milliseconds patience);
};

} // namespace vellora
