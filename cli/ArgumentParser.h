#pragma once

#include "cli/CliOptions.h"

#include <span>
#include <string>

namespace vellora {

// Turns the arguments after the program name into CliOptions; raises CliFailure with ExitUsage
// for anything it does not accept, a password on the command line above all.
class ArgumentParser {
public:
    static CliOptions Parse(std::span<const std::string> arguments);
};

} // namespace vellora
