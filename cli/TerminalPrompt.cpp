#include "cli/TerminalPrompt.h"

#include "cli/LineReader.h"
#include "texts/UserTexts.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace vellora {

namespace {

// While echo is off, a signal that ends the process must not leave the terminal without echo.
// The handler restores the modes and then lets the signal do what it did before.
constexpr std::array<int, 4> EndingSignals { SIGINT, SIGTERM, SIGQUIT, SIGHUP };

volatile std::sig_atomic_t silencedFd = -1;
termios savedModes {};
std::array<struct sigaction, EndingSignals.size()> previousActions {};

void RestoreAndReraise(int signalNumber)
{
    tcsetattr(silencedFd, TCSANOW, &savedModes);
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        if (EndingSignals[i] == signalNumber) {
            sigaction(signalNumber, &previousActions[i], nullptr);
        }
    }
    raise(signalNumber);
}

// Echo is off from construction to destruction.
class EchoOff {
public:
    explicit EchoOff(int fd)
    {
        if (tcgetattr(fd, &savedModes) != 0) {
            return;
        }
        termios silent = savedModes;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        silencedFd = fd;
        struct sigaction action { };
        action.sa_handler = RestoreAndReraise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            sigaction(EndingSignals[i], nullptr, &previousActions[i]);
            // A signal that the caller ignores ends nothing; catching it would only turn the echo
            // back on while the line is still being typed.
            if (previousActions[i].sa_handler != SIG_IGN) {
                sigaction(EndingSignals[i], &action, nullptr);
            }
        }
        // TCSAFLUSH drops what was typed ahead while echo was still on.
        tcsetattr(fd, TCSAFLUSH, &silent);
        active = true;
    }

    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    ~EchoOff()
    {
        if (!active) {
            return;
        }
        tcsetattr(silencedFd, TCSANOW, &savedModes);
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            sigaction(EndingSignals[i], &previousActions[i], nullptr);
        }
        silencedFd = -1;
    }

private:
    bool active = false;
};

bool IsYes(std::string_view answer)
{
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES"
        || answer == UserTexts::YesAnswer;
}

} // namespace

std::unique_ptr<TerminalPrompt> TerminalPrompt::Open()
{
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<TerminalPrompt>(fd);
}

TerminalPrompt::TerminalPrompt(int terminalFd)
    : fd(terminalFd)
{
}

TerminalPrompt::~TerminalPrompt()
{
    close(fd);
}

bool TerminalPrompt::ReadHidden(std::string_view prompt, Secret& line)
{
    bool typed = false;
    {
        // Echo goes off before the prompt shows, so nothing typed after it can be echoed.
        EchoOff echoOff(fd);
        Write(prompt);
        typed = ReadFirstLine(fd, line);
    }
    Write("\n");
    return typed;
}

bool TerminalPrompt::AskYesNo(std::string_view question)
{
    Write(std::string(question).append(UserTexts::YesNoHint));
    Secret answer;
    try {
        return ReadFirstLine(fd, answer) && IsYes(answer.View());
    } catch (const LineTooLong&) {
        return false; // no yes is that long
    }
}

void TerminalPrompt::Write(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t count = write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
}

} // namespace vellora
