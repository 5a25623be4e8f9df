#include "texts/CommandLineOptions.h"
#include "cli/CliApplication.h"
#include "tests/support/FileTestSupport.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// vellora-cli --help, the bash completion and the manual each list the options; each is read here
// as a reader or bash would read it and held against the table, so that none can drift from it.
namespace vellora {
namespace {

using Names = std::set<std::string>;

struct CommandUse {
    const char* command;
    unsigned use;
};

constexpr std::array<CommandUse, 5> Commands { { { "encrypt", OptionUse::Encrypt }, { "decrypt", OptionUse::Decrypt },
    { "shred", OptionUse::Shred }, { "clip-encrypt", OptionUse::ClipEncrypt },
    { "clip-decrypt", OptionUse::ClipDecrypt } } };

// The table's names of the options for `use`, leaving out those for `leftOut`.
Names TableNames(unsigned use, bool withShortNames, unsigned leftOut = 0)
{
    Names names;
    for (const CommandLineOption& option : CommandLineOptions) {
        if ((option.use & use) == 0 || (option.use & leftOut) != 0) {
            continue;
        }
        names.emplace(option.name);
        if (withShortNames && !option.shortName.empty()) {
            names.emplace(option.shortName);
        }
    }
    return names;
}

Names OptionNamesIn(const std::string& text)
{
    static const std::regex name("(^|[^-\\w])(--?[a-zA-Z][a-z-]*)");
    Names names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
        names.insert((*it)[2]);
    }
    return names;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string CliHelp()
{
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliApplication application(in, out, err, 0);
    EXPECT_EQ(application.Run(std::vector<std::string> { "--help" }), 0) << err.str();
    return out.str();
}

TEST(CommandLineOptions, HelpListsTheTablesOptionsAndEachUsageLineItsCommands)
{
    const std::vector<std::string> lines = Lines(CliHelp());
    // The options section: each line that starts with an option, its names before the text.
    Names listed;
    bool inOptions = false;
    for (const std::string& line : lines) {
        if (line == "オプション (options):") {
            inOptions = true;
        } else if (line.empty()) {
            inOptions = false;
        } else if (inOptions && line.starts_with("  -")) {
            Names names = OptionNamesIn(line.substr(0, line.find("  ", 2)));
            listed.merge(names);
        }
    }
    EXPECT_EQ(listed, TableNames(OptionUse::Cli, true));

    // The usage lines of a command name what it takes but the options that stand alone, which
    // have usage lines of their own.
    for (const CommandUse& command : Commands) {
        Names usage;
        const std::string start = std::string("  vellora-cli ") + command.command + " ";
        for (const std::string& line : lines) {
            if (line.starts_with(start)) {
                usage.merge(OptionNamesIn(line.substr(start.size())));
            }
        }
        EXPECT_EQ(usage, TableNames(command.use, false, OptionUse::Alone)) << command.command;
    }
    Names alone;
    for (const std::string& line : lines) {
        if (line.starts_with("  vellora-cli -")) {
            alone.merge(OptionNamesIn(line));
        }
    }
    EXPECT_EQ(alone, TableNames(OptionUse::Alone, false));
}

// What the bash completion offers for the words typed so far, the last one being completed, in a
// folder of no files so that only options come back.
class BashCompletion : public testing::Test {
protected:
    Names Offered(const std::vector<std::string>& words) const
    {
        std::string command = "cd '" + folder.Path() + "' && bash complete.sh vellora-cli";
        for (const std::string& word : words) {
            command += " '" + word + "'";
        }
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot run bash";
            return {};
        }
        std::string output;
        std::array<char, 4096> buffer {};
        for (std::size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
            output.append(buffer.data(), count);
        }
        EXPECT_EQ(pclose(pipe), 0) << command;
        Names offered;
        for (const std::string& line : Lines(output)) {
            if (!line.empty()) {
                offered.insert(line);
            }
        }
        return offered;
    }

    void SetUp() override
    {
        std::ofstream(folder / "complete.sh") << "source '" VELLORA_SOURCE_DIR "/cli/bash-completion/vellora-cli'\n"
                                                 "COMP_WORDS=(\"$@\")\n"
                                                 "COMP_CWORD=$(($# - 1))\n"
                                                 "COMPREPLY=()\n"
                                                 "_vellora_cli\n"
                                                 "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    }

    test::TemporaryFolder folder;
};

TEST_F(BashCompletion, OffersEachCommandTheTablesOptionsForIt)
{
    EXPECT_EQ(Offered({ "-" }), TableNames(OptionUse::Alone, false));
    for (const CommandUse& command : Commands) {
        EXPECT_EQ(Offered({ command.command, "-" }), TableNames(command.use, false)) << command.command;
    }
}

// After an option that takes a value comes its value, never another option; after one that
// takes none, the options again.
TEST_F(BashCompletion, OffersNoOptionWhereAValueIsDue)
{
    for (const CommandUse& command : Commands) {
        for (const CommandLineOption& option : CommandLineOptions) {
            if ((option.use & command.use) == 0) {
                continue;
            }
            for (const std::string_view name : { option.name, option.shortName }) {
                if (name.empty()) {
                    continue;
                }
                const Names offered = Offered({ command.command, std::string(name), "-" });
                if (option.valueName.empty()) {
                    EXPECT_EQ(offered, TableNames(command.use, false)) << command.command << " " << name;
                } else {
                    EXPECT_EQ(offered, Names {}) << command.command << " " << name;
                }
            }
        }
    }
}

// The manual's OPTIONS section: the names on the line after each .TP, where "\-" is a dash.
TEST(CommandLineOptions, ManualDescribesTheTablesOptions)
{
    std::ifstream page(VELLORA_SOURCE_DIR "/docs/man/vellora-cli.1");
    ASSERT_TRUE(page) << "the manual page";
    std::ostringstream text;
    text << page.rdbuf();
    Names described;
    bool inOptions = false;
    bool afterTp = false;
    for (std::string line : Lines(text.str())) {
        if (line.starts_with(".SH")) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (inOptions && afterTp) {
            for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at)) {
                line.erase(at, 1);
            }
            described.merge(OptionNamesIn(line));
        }
        afterTp = line == ".TP";
    }
    EXPECT_EQ(described, TableNames(OptionUse::Cli, true));
}

} // namespace
} // namespace vellora
