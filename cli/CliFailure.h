#pragma once

#include <stdexcept>
#include <string>

namespace vellora {

// Exit statuses of vellora-cli.
inline constexpr int ExitSuccess = 0;
// A file had a wrong password or a file error ended the batch, a text could not be converted,
// or the user declined at a prompt.
inline constexpr int ExitFailure = 1;
// The command line, the password source or the terminal does not allow the command to run.
inline constexpr int ExitUsage = 2;

// A reason to end the command before or instead of its work. what() is the message for the user.
class CliFailure : public std::runtime_error {
public:
    CliFailure(std::string_view message, int exitStatus)
        : std::runtime_error(std::string(message))
        , status(exitStatus)
    {
    }

    int exitStatus() const { return status; }

private:
    int status;
};

} // namespace vellora
