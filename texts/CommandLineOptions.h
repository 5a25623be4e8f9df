#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vellora {

// The options of both programs' command lines, once: vellora-cli's parser and --help, the window's
// start-up, and (checked against it by the tests) the bash completion and the manual read it.
enum class OptionId {
    Format,
    Armor,
    Recipient,
    RecipientsFile,
    Identity,
    DeleteSource,
    Output,
    Force,
    Yes,
    Jobs,
    PasswordFile,
    PasswordFd,
    PrintHelp,
    PrintVersion,
    WindowEncrypt,
    WindowDecrypt,
    WindowShred,
};

// Where an option is accepted: after one of vellora-cli's commands, before any command (the
// options that stand alone), or on the window's command line.
namespace OptionUse {
inline constexpr unsigned Encrypt = 1u << 0;
inline constexpr unsigned Decrypt = 1u << 1;
inline constexpr unsigned Shred = 1u << 2;
inline constexpr unsigned ClipEncrypt = 1u << 3;
inline constexpr unsigned ClipDecrypt = 1u << 4;
inline constexpr unsigned Alone = 1u << 5;
inline constexpr unsigned Window = 1u << 6;
inline constexpr unsigned AnyCliCommand = Encrypt | Decrypt | Shred | ClipEncrypt | ClipDecrypt;
inline constexpr unsigned Cli = AnyCliCommand | Alone;
} // namespace OptionUse

struct CommandLineOption {
    OptionId id;
    std::string_view name;
    std::string_view shortName; // empty when there is none
    std::string_view valueName; // empty for an option that takes no value
    unsigned use;
    // vellora-cli --help's text, a line of it a line of the help; empty for the window's own.
    std::string_view help;
};

// In the order in which vellora-cli --help lists them.
extern const std::array<CommandLineOption, 17> CommandLineOptions;

// The option that the name (long or short) names where `use` says, if any.
const CommandLineOption* FindCommandLineOption(std::string_view name, unsigned use);

// The options section of vellora-cli --help: each option's names, then its text beside them.
std::string CliOptionsHelp();

} // namespace vellora
