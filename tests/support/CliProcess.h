#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace vellora::test {

// One run of the built vellora-cli, in a session of its own: it has no controlling terminal.
struct CliRun {
    std::vector<std::string> arguments;
    std::string folder; // the working folder, also its configuration folder (XDG_CONFIG_HOME)
    std::string input; // standard input
    std::optional<std::string> descriptor3; // what descriptor 3 reads, when it is open at all
    bool unprivileged = false; // as the user nobody when the tests run as root
    std::optional<rlim_t> fileSizeLimit; // bytes, as ulimit -f sets it
};

struct CliResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

CliResult RunCli(const CliRun& run);

// Starts vellora-cli with the run's arguments and folder, its standard streams on /dev/null, and
// kills it with SIGKILL once `moment` has passed unless it ended before. Returns whether it was
// killed; throws if it ended by itself with a status other than 0.
bool RunCliKilledAt(const CliRun& run, std::chrono::microseconds moment);

// vellora-cli on a new pseudo-terminal, as a user at a terminal runs it: /dev/tty, standard
// output and standard error are that terminal, and the test types on it.
class CliTerminalSession {
public:
    // ignoredSignals: signals that the program inherits as ignored, as from nohup or a shell's trap.
    CliTerminalSession(const std::vector<std::string>& arguments, const std::string& folder,
        const std::vector<int>& ignoredSignals = {});
    CliTerminalSession(const CliTerminalSession&) = delete;
    CliTerminalSession& operator=(const CliTerminalSession&) = delete;
    ~CliTerminalSession();

    // Waits until the terminal shows the text after what earlier expectations found.
    void Expect(std::string_view text);
    void Type(std::string_view text);
    // Waits for the end of the program and returns its exit status.
    int Finish();

    // Whether the terminal echoes what is typed.
    bool EchoIsOn() const;

    // Everything the terminal showed so far.
    const std::string& Screen() const { return screen; }

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline);

    pid_t child = -1;
    int master = -1;
    std::string screen;
    std::size_t expectedUpTo = 0;
};

} // namespace vellora::test
