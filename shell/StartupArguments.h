#pragma once

#include "files/batch/FileCommand.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

// What one command line of the window asks for.
struct StartupRequest {
    enum class Action { OpenWindow, PrintVersion, PrintHelp, RefuseUsage };

    Action action = Action::OpenWindow;
    // Starts on the paths once the window shows, as a drop on that button would start it; without
    // one the paths are only selected.
    std::optional<FileCommand> command;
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

    static constexpr int NoDisplayStatus = 1;

    // The arguments after the program name.
    static StartupRequest Parse(std::span<const std::string> arguments);

    // The option that asks for the command ("--encrypt"...); and back, nothing for a name that is
    // no such option.
    static std::string_view OptionOf(FileCommand command);
    static std::optional<FileCommand> CommandOf(std::string_view option);

    // Whether the environment (a variable's value, or null when it is not set) or the toolkit's
    // options name a display or a platform to show the window on. Without one the toolkit
    // would abort the program.
    static bool DisplayNamed(
        const StartupRequest& request, const std::function<const char*(const char* name)>& environment);
};

} // namespace vellora
