/*
 * Turns the arguments into CliOptions in two passes. The first looks for a password option, help
 * or version, and can settle the outcome alone. Otherwise the first argument must be a command
 * word, and OptionReader walks the rest, filling one CliOptions and sharing its position with
 * ValueOf so that an option can consume the argument after it. Rules that span several options are
 * checked after the walk, so they do not depend on the order of the options.
 */
#include "cli/ArgumentParser.h"

#include "cli/CliFailure.h"
#include "texts/CommandLineOptions.h"
#include "texts/UserTexts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace vellora {

namespace {

struct CommandName {
    std::string_view name;
    CliCommand command;
};

// Help and Version have no word here: they are reached through options, in the scan before the
// parse.
constexpr std::array<CommandName, 5> CommandNames { {
    { "encrypt", CliCommand::Encrypt },
    { "decrypt", CliCommand::Decrypt },
    { "shred", CliCommand::Shred },
    { "clip-encrypt", CliCommand::ClipEncrypt },
    { "clip-decrypt", CliCommand::ClipDecrypt },
} };

// Options that would carry the password itself; refused whatever follows them.
constexpr std::array<std::string_view, 5> PasswordOptionNames { "--password", "--passwd", "--pass", "--pw", "-p" };

// Callers depend on this not returning: CommandOf ends with it instead of a return, and ReadOption
// uses its option pointer right after refusing a null one.
[[noreturn]] void Refuse(std::string_view message)
{
    throw CliFailure(std::string(message).append(UserTexts::UsageHint), ExitUsage);
}

std::string_view OptionName(std::string_view argument)
{
    // Without a "=" find returns npos and substr keeps the whole argument: "--password=x" gives
    // "--password", while "--pw" stays as it is.
    return argument.substr(0, argument.find('='));
}

// "-p" takes its value attached as well, as in "-pVALUE".
bool IsPasswordOption(std::string_view argument)
{
    // Listed names must match whole, so a longer name that merely starts with "--password" is not
    // caught here. Anything starting with a single "-p" is, so a path such as "-plan" has to
    // follow "--", and no short option may begin with that letter.
    return std::find(PasswordOptionNames.begin(), PasswordOptionNames.end(), OptionName(argument))
        != PasswordOptionNames.end()
        || (argument.starts_with("-p") && !argument.starts_with("--"));
}

// The name under which a password option is refused, without any value attached to it.
std::string_view PasswordOptionName(std::string_view argument)
{
    return argument.starts_with("--") ? OptionName(argument) : argument.substr(0, 2);
}

bool IsOption(std::string_view argument, OptionId id)
{
    const CommandLineOption* option = FindCommandLineOption(argument, OptionUse::Cli);
    return option != nullptr && option->id == id;
}

bool IsFileCommand(CliCommand command)
{
    return command == CliCommand::Encrypt || command == CliCommand::Decrypt || command == CliCommand::Shred;
}

// Where the table of options says that an option may follow the command.
unsigned UseOf(CliCommand command)
{
    // The result is tested as a bit against the use of an option in ReadOption. A new command
    // needs a case here as well as an entry in CommandNames.
    switch (command) {
    case CliCommand::Encrypt:
        return OptionUse::Encrypt;
    case CliCommand::Decrypt:
        return OptionUse::Decrypt;
    case CliCommand::Shred:
        return OptionUse::Shred;
    case CliCommand::ClipEncrypt:
        return OptionUse::ClipEncrypt;
    case CliCommand::ClipDecrypt:
        return OptionUse::ClipDecrypt;
    case CliCommand::Help:
    case CliCommand::Version:
        break;
    }
    return OptionUse::Alone;
}

// The scan before the real parse: a password on the command line is refused, and --help, then
// --version, win over every other mistake. All stop at "--", after which only paths follow.
std::optional<CliOptions> ScanForPasswordHelpAndVersion(std::span<const std::string> arguments)
{
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    // Runs to the end before help is looked for, so a password option is refused even when --help
    // stands in front of it. The scan does not know which arguments are values of other options,
    // so a separate value starting with "-p" is refused too.
    for (auto it = arguments.begin(); it != end; ++it) {
        if (IsPasswordOption(*it)) {
            // The value is not repeated here: it should not reach the screen a second time.
            Refuse(FillText(UserTexts::PasswordOnCommandLine, { PasswordOptionName(*it) }));
        }
    }
    if (std::any_of(arguments.begin(), end,
            [](const std::string& argument) { return IsOption(argument, OptionId::PrintHelp); })) {
        // Help is returned as an untouched CliOptions, so it relies on that type's defaults.
        return CliOptions {};
    }
    if (std::any_of(arguments.begin(), end,
            [](const std::string& argument) { return IsOption(argument, OptionId::PrintVersion); })) {
        CliOptions version;
        version.command = CliCommand::Version;
        return version;
    }
    // Tells Parse to go on with the real parse.
    return std::nullopt;
}

CliCommand CommandOf(const std::string& argument)
{
    for (const CommandName& entry : CommandNames) {
        if (argument == entry.name) {
            return entry.command;
        }
    }
    // Options may only follow the command, so a leading one gets its own message instead of being
    // called an unknown command.
    if (argument.starts_with('-')) {
        Refuse(UserTexts::CommandExpected);
    }
    Refuse(FillText(UserTexts::UnknownCommand, { argument }));
}

// More threads than this only add memory: the disk and the cores are long saturated.
constexpr std::size_t MaxJobs = 256;

std::size_t ParseJobCount(std::string_view text)
{
    std::size_t value = 0;
    // from_chars skips no spaces and stops at the first character that is not a digit. For "4x" it
    // yields 4 with end at the "x", so end has to be compared with the end of the text; a number
    // too large for the type is reported through error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 || value > MaxJobs) {
        Refuse(FillText(UserTexts::BadJobCount, { text }));
    }
    return value;
}

int ParseDescriptor(std::string_view text)
{
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For a signed type from_chars accepts a minus sign, so "-1" parses without error and is
    // turned down by the last test.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        Refuse(FillText(UserTexts::BadDescriptor, { text }));
    }
    return value;
}

// Reads one command line, once: position and options are built up during Read and are not reset
// for a second call.
class OptionReader {
public:
    OptionReader(CliCommand command, std::span<const std::string> afterCommand)
        : arguments(afterCommand)
    {
        options.command = command;
    }

    CliOptions Read()
    {
        bool optionsEnded = false;
        for (position = 0; position < arguments.size(); ++position) {
            const std::string& argument = arguments[position];
            // A lone "-" counts as an item, not as an option. Once "--" has been seen, whatever
            // follows is an item, even a second "--".
            if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
                options.items.push_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else {
                ReadOption(argument);
            }
        }
        // These checks look at combinations, so they have to wait until the last option and item
        // have been read.
        CheckAgeOptions();
        CheckItems();
        return options;
    }

private:
    void ReadOption(const std::string& argument)
    {
        const std::string_view name = OptionName(argument);
        // A "=" with nothing after it still counts as a value, an empty one, because the name is
        // then shorter than the argument.
        const bool hasValue = name.size() != argument.size();
        // Named without what follows its "=", which may be a password under a mistyped name.
        const CommandLineOption* option = FindCommandLineOption(name, OptionUse::Cli);
        if (option == nullptr) {
            Refuse(FillText(UserTexts::UnknownOption, { name }));
        }
        RequireCommand((option->use & UseOf(options.command)) != 0, name);
        if (option->valueName.empty() && hasValue) {
            Refuse(FillText(UserTexts::OptionTakesNoValue, { name }));
        }
        // The second source is refused whether it is the other option or the same one repeated,
        // and before its value is read.
        if (option->id == OptionId::PasswordFile || option->id == OptionId::PasswordFd) {
            if (options.passwordFile || options.passwordFd) {
                Refuse(UserTexts::TwoPasswordSources);
            }
        }
        // ValueOf may consume the next argument, so it must not be called for an option without a
        // value: a path after such an option would be swallowed.
        const std::string value = option->valueName.empty() ? std::string() : ValueOf(argument, name, hasValue);
        switch (option->id) {
        case OptionId::Format:
            if (value != "age" && value != "vlx") {
                Refuse(FillText(UserTexts::UnknownFormat, { value }));
            }
            options.format = value == "age" ? FileFormat::Age : FileFormat::Vlx;
            break;
        case OptionId::Armor:
            options.armor = true;
            break;
        case OptionId::Recipient:
            // Recipients, recipients files and identities add up when repeated; for the format,
            // the output and the job count the last one given stands.
            options.recipients.push_back(value);
            break;
        case OptionId::RecipientsFile:
            options.recipientsFiles.push_back(value);
            break;
        case OptionId::Identity:
            options.identityFiles.push_back(value);
            break;
        case OptionId::DeleteSource:
            options.deleteSource = true;
            break;
        case OptionId::Output:
            // An empty value gets this far as "name=" or as an empty next argument, both of which
            // ValueOf lets through.
            if (value.empty()) {
                Refuse(FillText(UserTexts::OptionValueMissing, { name }));
            }
            options.output = value;
            break;
        case OptionId::Force:
            options.force = true;
            break;
        case OptionId::Yes:
            options.assumeYes = true;
            break;
        case OptionId::Jobs:
            options.jobs = ParseJobCount(value);
            break;
        case OptionId::PasswordFile:
            if (value.empty()) {
                Refuse(UserTexts::PasswordFileMissing);
            }
            options.passwordFile = value;
            break;
        case OptionId::PasswordFd:
            options.passwordFd = ParseDescriptor(value);
            break;
        case OptionId::PrintHelp:
        case OptionId::PrintVersion:
        case OptionId::WindowEncrypt:
        case OptionId::WindowDecrypt:
        case OptionId::WindowShred:
            // Taken by the scan before the parse, or never found for this program.
            break;
        }
    }

    std::string ValueOf(const std::string& argument, std::string_view name, bool hasValue)
    {
        if (hasValue) {
            // Skips the name and its "=". Only the first "=" separates, so a value may contain
            // more of them.
            return argument.substr(name.size() + 1);
        }
        if (position + 1 >= arguments.size()) {
            Refuse(FillText(UserTexts::OptionValueMissing, { name }));
        }
        // Steps onto the value, so that the increment in Read goes on to the argument after it:
        // with the option at 1, the value is at 2 and reading resumes at 3. The value is taken as
        // it stands, even if it starts with "-".
        return arguments[++position];
    }

    void RequireCommand(bool accepted, std::string_view name)
    {
        if (!accepted) {
            Refuse(FillText(UserTexts::OptionNotForCommand, { name }));
        }
    }

    // Keys and armor are for age files; keys stand instead of the passphrase.
    void CheckAgeOptions() const
    {
        // Keys or armor need the format to be Age by the end of the walk; giving them does not
        // select it.
        if (options.format != FileFormat::Age && (options.armor || options.EncryptsToKeys())) {
            Refuse(UserTexts::AgeOptionWithoutFormat);
        }
        if (options.EncryptsToKeys() && options.HasPasswordSource()) {
            Refuse(UserTexts::RecipientsAndPassword);
        }
    }

    void CheckItems() const
    {
        if (IsFileCommand(options.command) && options.items.empty()) {
            Refuse(UserTexts::PathsMissing);
        }
        // Only the two clip commands can get here, as Help and Version never reach this class.
        if (!IsFileCommand(options.command) && !options.items.empty()) {
            Refuse(FillText(UserTexts::ClipCommandTakesNoPaths, { options.items.front() }));
        }
        // Compared by text, so the stream's name means the stream even where it followed "--".
        const bool readsStream = std::ranges::find(options.items, StandardStream) != options.items.end();
        if (readsStream && options.command == CliCommand::Shred) {
            Refuse(UserTexts::StreamNotShredded);
        }
        if (readsStream && options.items.size() > 1) {
            Refuse(UserTexts::StreamNotAlone);
        }
        if (options.output && options.items.size() > 1) {
            Refuse(UserTexts::OutputNeedsOneInput);
        }
        // An output that was not given compares unequal to StandardStream, so it does not trigger
        // this refusal.
        if (options.deleteSource && (readsStream || options.output == StandardStream)) {
            Refuse(UserTexts::DeleteSourceWithStream);
        }
        // The input would be read as the password's line, and the password as the input.
        if (readsStream && options.passwordFd == 0) {
            Refuse(UserTexts::PasswordFdIsInput);
        }
    }

    // A view into the caller's strings, which must outlive the reader; the options hold copies.
    std::span<const std::string> arguments;
    std::size_t position = 0;
    CliOptions options;
};

} // namespace

CliOptions ArgumentParser::Parse(std::span<const std::string> arguments)
{
    if (std::optional<CliOptions> early = ScanForPasswordHelpAndVersion(arguments)) {
        return *early;
    }
    // Has to come before front() below, which needs at least one argument.
    if (arguments.empty()) {
        Refuse(UserTexts::CommandMissing);
    }
    return OptionReader(CommandOf(arguments.front()), arguments.subspan(1)).Read();
}

} // namespace vellora
