#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

// The command that starts on the files of the command line once the window shows, as a drop on
// that button would start it.
enum class StartupCommand { None, FileLock, FileUnlock, Delete };

// What one command line of the window asks for.
struct StartupRequest {
    enum class Action { OpenWindow, PrintVersion, PrintHelp, RefuseUsage };

    Action action = Action::OpenWindow;
    StartupCommand command = StartupCommand::None;
    // Files and folders in command-line order, made absolute as a drop delivers them.
    std::vector<std::string> paths;
    // The toolkit's own options (-platform, -style...), passed on to it unchanged.
    std::vector<std::string> toolkitArguments;
    // For RefuseUsage: what was wrong, naming the argument.
    std::string refusal;
};

// Reads the window's command line without the toolkit, so that --help and --version need no
// display.
class StartupArguments {
public:
    static constexpr int UsageStatus = 2;

    // The arguments after the program name.
    static StartupRequest Parse(std::span<const std::string> arguments);

    static std::string_view HelpText();
    static std::string VersionText();
};

} // namespace vellora
