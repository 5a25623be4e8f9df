#pragma once

#include "secrets/Secret.h"

#include <memory>
#include <string_view>

namespace vellora {

// Questions asked on a terminal, apart from standard input and output.
class TerminalPrompt {
public:
    // The controlling terminal (/dev/tty); nothing when the process has none.
    static std::unique_ptr<TerminalPrompt> Open();

    // Takes over the descriptor of a terminal and closes it at the end.
    explicit TerminalPrompt(int terminalFd);
    TerminalPrompt(const TerminalPrompt&) = delete;
    TerminalPrompt& operator=(const TerminalPrompt&) = delete;
    ~TerminalPrompt();

    // Shows the prompt and reads one line with echo turned off. Returns false when the input
    // ended before anything was typed (Ctrl-D).
    bool ReadHidden(std::string_view prompt, Secret& line);

    // Shows the question; true only for an answer of y, yes or the catalogue's yes.
    bool AskYesNo(std::string_view question);

    void Write(std::string_view text);

private:
    int fd;
};

} // namespace vellora
