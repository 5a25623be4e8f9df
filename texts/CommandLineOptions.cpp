/*
 * Holds the table of options, finds an entry by name for one kind of use, and lays the table out
 * as help text. Parsing and help read the same rows, so a new row is both accepted and listed
 * according to its use bits. The lookup returns a pointer into the table, while the help walks it
 * in order and skips rows without a Cli bit.
 */
#include "texts/CommandLineOptions.h"

#include "texts/UserTexts.h"

#include <algorithm>

namespace vellora {

namespace Use = OptionUse;

// The help column is converted from UserText while the table is initialised, so it holds the text
// of the language shown at that time. Rows meant only for the window have no help, as
// CliOptionsHelp never reaches them. The array's size must grow with the rows: too small does not
// compile, too large leaves blank entries at the end.
const std::array<CommandLineOption, 17> CommandLineOptions { {
    { OptionId::Format, "--format", "", "age|vlx", Use::Encrypt, UserTexts::OptionHelpFormat },
    { OptionId::Armor, "--armor", "-a", "", Use::Encrypt, UserTexts::OptionHelpArmor },
    { OptionId::Recipient, "--recipient", "-r", "KEY", Use::Encrypt, UserTexts::OptionHelpRecipient },
    { OptionId::RecipientsFile, "--recipients-file", "-R", "FILE", Use::Encrypt, UserTexts::OptionHelpRecipientsFile },
    { OptionId::Identity, "--identity", "-i", "FILE", Use::Decrypt, UserTexts::OptionHelpIdentity },
    { OptionId::DeleteSource, "--delete-source", "", "", Use::Encrypt | Use::Decrypt,
        UserTexts::OptionHelpDeleteSource },
    { OptionId::Output, "--output", "-o", "FILE", Use::Encrypt | Use::Decrypt, UserTexts::OptionHelpOutput },
    { OptionId::Force, "--force", "-f", "", Use::Encrypt | Use::Decrypt, UserTexts::OptionHelpForce },
    { OptionId::Yes, "--yes", "-y", "", Use::Shred, UserTexts::OptionHelpYes },
    { OptionId::Jobs, "--jobs", "-j", "N", Use::Encrypt | Use::Decrypt | Use::Shred, UserTexts::OptionHelpJobs },
    { OptionId::PasswordFile, "--password-file", "", "FILE",
        Use::Encrypt | Use::Decrypt | Use::ClipEncrypt | Use::ClipDecrypt, UserTexts::OptionHelpPasswordFile },
    { OptionId::PasswordFd, "--password-fd", "", "N", Use::Encrypt | Use::Decrypt | Use::ClipEncrypt | Use::ClipDecrypt,
        UserTexts::OptionHelpPasswordFd },
    { OptionId::PrintHelp, "--help", "-h", "", Use::Cli | Use::Window, UserTexts::OptionHelpHelp },
    { OptionId::PrintVersion, "--version", "", "", Use::Cli | Use::Window, UserTexts::OptionHelpVersion },
    { OptionId::WindowEncrypt, "--encrypt", "", "", Use::Window, "" },
    { OptionId::WindowDecrypt, "--decrypt", "", "", Use::Window, "" },
    { OptionId::WindowShred, "--shred", "", "", Use::Window, "" },
} };

const CommandLineOption* FindCommandLineOption(std::string_view name, unsigned use)
{
    // One shared bit is enough, so a caller passing several uses finds an option accepted in at
    // least one of them. Passing only Alone finds just --help and --version.
    const auto found
        = std::find_if(CommandLineOptions.begin(), CommandLineOptions.end(), [&](const CommandLineOption& option) {
              // Without the check for an empty name, "" would equal the empty short name of an
              // option such as --delete-source and find it.
              return (option.use & use) != 0 && (name == option.name || (!name.empty() && name == option.shortName));
          });
    return found == CommandLineOptions.end() ? nullptr : &*found;
}

namespace {

// Where the texts begin, beside the names; longer names push their text two spaces after them.
constexpr std::size_t TextColumn = 22;

std::string NamesOf(const CommandLineOption& option)
{
    const auto withValue = [&](std::string_view name) {
        std::string text(name);
        if (!option.valueName.empty()) {
            text.append(" ").append(option.valueName);
        }
        return text;
    };
    // The value's name follows both forms, as in "--recipient KEY, -r KEY".
    std::string names = withValue(option.name);
    if (!option.shortName.empty()) {
        names.append(", ").append(withValue(option.shortName));
    }
    return names;
}

} // namespace

std::string CliOptionsHelp()
{
    std::string help;
    for (const CommandLineOption& option : CommandLineOptions) {
        if ((option.use & Use::Cli) == 0) {
            continue;
        }
        std::string line = "  " + NamesOf(option);
        // "  --armor, -a" is 13 characters and gets 9 spaces, reaching column 22; "  --recipient
        // KEY, -r KEY" is 25 and gets 2, so its text starts at column 27. At least two spaces part
        // names from text.
        line.append(line.size() + 2 <= TextColumn ? TextColumn - line.size() : 2, ' ');
        std::string_view text = option.help;
        // The names are printed only with a first line of text, so a Cli option with an empty help
        // would not be listed at all. A newline that ends the text adds no blank line.
        for (std::size_t end = text.find('\n'); !text.empty(); end = text.find('\n')) {
            help.append(line).append(text.substr(0, end)).append("\n");
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            line.assign(TextColumn, ' ');
        }
    }
    return help;
}

} // namespace vellora
