/*
 * Turns the window's argument list into a StartupRequest and translates between option names and
 * file commands. Parse settles help and version first, then sorts the arguments in order into
 * paths, one file command and toolkit options, and gives up with a refusal at the first argument
 * it cannot place. CommandOptions is the link in both directions: CommandOf goes from a name to a
 * command, OptionOf from a command to the name in CommandLineOptions. DisplayNamed reads the
 * toolkit arguments that Parse has collected, so it needs a parsed request.
 */
#include "shell/StartupArguments.h"

#include "files/batch/FolderWalk.h"
#include "files/format/CipherFileNames.h"
#include "texts/CommandLineOptions.h"
#include "texts/UserTexts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

namespace vellora {
namespace {

// The file commands of the table of options, and what each starts.
constexpr std::array<std::pair<OptionId, FileCommand>, 3> CommandOptions { {
    { OptionId::WindowEncrypt, FileCommand::Encrypt },
    { OptionId::WindowDecrypt, FileCommand::Decrypt },
    { OptionId::WindowShred, FileCommand::Shred },
} };

bool IsOption(std::string_view argument, OptionId id)
{
    // Null for a name that is no window option, which then matches no id.
    const CommandLineOption* option = FindCommandLineOption(argument, OptionUse::Window);
    return option != nullptr && option->id == id;
}

// The toolkit's documented options; it reads and removes them itself.
constexpr std::array<std::string_view, 12> ToolkitOptionsWithValue { "-platform", "-platformpluginpath",
    "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-session", "-display",
    "-geometry", "-style", "-stylesheet" };
// These stand alone, while Parse takes the following argument along with each option of the table
// above. An entry in the wrong table would make Parse swallow a path or treat a value as one.
constexpr std::array<std::string_view, 5> ToolkitFlags { "-reverse", "-widgetcount", "-nograb", "-dograb", "-sync" };

bool Contains(std::span<const std::string_view> names, std::string_view argument)
{
    return std::find(names.begin(), names.end(), argument) != names.end();
}

bool EndsWithInAnyCase(const std::string& path, std::string_view extension)
{
    // Keeps the start of the comparison inside the path: with a four-character extension, "a.VLX"
    // is compared from index 1, while "vlx" is too short and fails here.
    if (path.size() < extension.size()) {
        return false;
    }
    return std::equal(path.end() - static_cast<std::ptrdiff_t>(extension.size()), path.end(), extension.begin(),
        extension.end(), [](char a, char b) {
            // tolower is undefined for negative values other than EOF, which bytes above 127
            // become where char is signed.
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
}

bool IsEncryptedName(const std::string& path)
{
    return EndsWithInAnyCase(path, EncryptedExtension) || EndsWithInAnyCase(path, AgeExtension);
}

// A file manager opens .VLX and .age files with the program: they are decrypted, as a drop on
// FileUnlock would do. A folder is never taken for one, whatever its name.
bool AllEncryptedFiles(const std::vector<std::string>& paths)
{
    // all_of is true for an empty list, so without the first test a start without files would ask
    // for decryption.
    return !paths.empty() && std::all_of(paths.begin(), paths.end(), [](const std::string& path) {
        return IsEncryptedName(path) && !IsFolder(path);
    });
}

std::string Absolute(const std::string& path)
{
    // The error_code overload reports failure without throwing; the path then stays as it was
    // given.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// Builds a new request, so paths and commands gathered before the bad argument are not carried
// along.
StartupRequest Refusal(std::string_view text, std::string_view named)
{
    StartupRequest request;
    request.action = StartupRequest::Action::RefuseUsage;
    request.refusal = FillText(text, { named }).append(UserTexts::WindowUsageHint);
    return request;
}

} // namespace

StartupRequest StartupArguments::Parse(std::span<const std::string> arguments)
{
    // The search for help and version ends at "--", so a file named like one of these options can
    // still be given after it.
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
    const auto asked = [&](OptionId id) {
        return std::any_of(
            arguments.begin(), optionsEnd, [&](const std::string& argument) { return IsOption(argument, id); });
    };
    // Asked for help or the version, nothing else on the line matters.
    StartupRequest request;
    // Asked before the loop, so help is printed even when another argument would be refused, and
    // it wins over the version.
    if (asked(OptionId::PrintHelp)) {
        request.action = StartupRequest::Action::PrintHelp;
        return request;
    }
    if (asked(OptionId::PrintVersion)) {
        request.action = StartupRequest::Action::PrintVersion;
        return request;
    }

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" counts as a path. After the first "--" everything does, a second "--"
        // included.
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            request.paths.push_back(Absolute(argument));
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (const std::optional<FileCommand> command = CommandOf(argument)) {
            // Any second file command is refused, even a repetition of the first.
            if (request.command) {
                return Refusal(UserTexts::OneFileCommandOnly, argument);
            }
            request.command = command;
        } else if (Contains(ToolkitFlags, argument)) {
            request.toolkitArguments.push_back(argument);
        } else if (Contains(ToolkitOptionsWithValue, argument)) {
            if (i + 1 >= arguments.size()) {
                return Refusal(UserTexts::OptionValueMissing, argument);
            }
            request.toolkitArguments.push_back(argument);
            // The value is taken unexamined, so it may begin with a dash; advancing i keeps the
            // loop from reading it again as a path or option.
            request.toolkitArguments.push_back(arguments[++i]);
        } else {
            // Named without what follows its "=".
            return Refusal(UserTexts::UnknownOption, std::string_view(argument).substr(0, argument.find('=')));
        }
    }
    // Has to wait for the loop's end, when all paths are known and an explicit command would have
    // been seen. "a.vlx b.age" becomes a decryption, while "a.vlx notes.txt" is only selected.
    if (!request.command && AllEncryptedFiles(request.paths)) {
        request.command = FileCommand::Decrypt;
    }
    return request;
}

std::string_view StartupArguments::OptionOf(FileCommand command)
{
    const auto entry = std::find_if(CommandOptions.begin(), CommandOptions.end(),
        [&](const auto& candidate) { return candidate.second == command; });
    // A command without a window option gives an empty name.
    if (entry == CommandOptions.end()) {
        return {};
    }
    const auto option = std::find_if(CommandLineOptions.begin(), CommandLineOptions.end(),
        [&](const CommandLineOption& candidate) { return candidate.id == entry->first; });
    return option != CommandLineOptions.end() ? option->name : std::string_view();
}

std::optional<FileCommand> StartupArguments::CommandOf(std::string_view name)
{
    // Compares ids, not text, so the spellings accepted are those that FindCommandLineOption
    // recognises.
    const auto entry = std::find_if(CommandOptions.begin(), CommandOptions.end(),
        [&](const auto& candidate) { return IsOption(name, candidate.first); });
    if (entry == CommandOptions.end()) {
        return std::nullopt;
    }
    return entry->second;
}

bool StartupArguments::DisplayNamed(
    const StartupRequest& request, const std::function<const char*(const char* name)>& environment)
{
    const auto named = [&](const char* name) {
        const char* value = environment(name);
        // A variable that is set but empty counts as not set.
        return value != nullptr && *value != '\0';
    };
    return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("QT_QPA_PLATFORM")
        || std::find(request.toolkitArguments.begin(), request.toolkitArguments.end(), "-platform")
        != request.toolkitArguments.end();
}

} // namespace vellora
