/*
 * Feeds argument lists to the startup parser and checks the request that comes back: its action,
 * command, paths, toolkit arguments and refusal text. Two table-driven suites cover starts that
 * open the window and starts that are refused, and single tests take the rules that need real
 * files, the working folder or the option table. Helper and tables share no state, so the tests
 * can run in any order. One test goes the other way and compares the printed help with the option
 * table, so the two cannot drift apart.
 */
#include "shell/StartupArguments.h"
#include "texts/CommandLineOptions.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vellora;
using Action = StartupRequest::Action;

namespace {

// The lists hold no program name: the first element is already an argument, and an empty list is a
// start without arguments.
StartupRequest Parse(const std::vector<std::string>& arguments)
{
    return StartupArguments::Parse(arguments);
}

struct OpeningCase {
    // Also becomes the last part of the generated test's name, so it has to be unique in the table
    // and made of letters, digits or underscores.
    const char* name;
    std::vector<std::string> arguments;
    // Empty when the request should name no command, neither by option nor through the paths.
    std::optional<FileCommand> command;
    std::vector<std::string> paths;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failure would print the raw bytes of the row.
void PrintTo(const OpeningCase& row, std::ostream* out)
{
    *out << row.name;
}

class StartupOpeningTest : public testing::TestWithParam<OpeningCase> { };

// A command option decides first; failing that, Decrypt is chosen when every path ends in .vlx or
// .age in any case. So /d/a.VLX with /d/b.vlx gives Decrypt, one /d/b.txt among them gives no
// command, and --encrypt with /d/a.VLX stays Encrypt.
TEST_P(StartupOpeningTest, SelectsThePathsAndNamesTheCommand)
{
    const StartupRequest request = Parse(GetParam().arguments);
    EXPECT_EQ(request.action, Action::OpenWindow);
    EXPECT_EQ(request.command, GetParam().command);
    EXPECT_EQ(request.paths, GetParam().paths);
    EXPECT_TRUE(request.toolkitArguments.empty());
}

// Paths that do not exist count as files, as a drop takes them.
INSTANTIATE_TEST_SUITE_P(CommandLines, StartupOpeningTest,
    testing::Values(OpeningCase { "Nothing", {}, std::nullopt, {} },
        OpeningCase { "FilesOnly", { "/d/a.txt", "/d/b" }, std::nullopt, { "/d/a.txt", "/d/b" } },
        OpeningCase { "EveryFileEncrypted", { "/d/a.VLX", "/d/b.vlx", "/d/c.Vlx" }, FileCommand::Decrypt,
            { "/d/a.VLX", "/d/b.vlx", "/d/c.Vlx" } },
        OpeningCase { "OneFileNotEncrypted", { "/d/a.VLX", "/d/b.txt" }, std::nullopt, { "/d/a.VLX", "/d/b.txt" } },
        OpeningCase { "AgeFilesBesideLegacyOnes", { "/d/a.age", "/d/b.AGE", "/d/c.VLX" }, FileCommand::Decrypt,
            { "/d/a.age", "/d/b.AGE", "/d/c.VLX" } },
        OpeningCase { "AgeOnlyAsTheExtension", { "/d/a.age.txt", "/d/page", "/d/a.age" }, std::nullopt,
            { "/d/a.age.txt", "/d/page", "/d/a.age" } },
        OpeningCase {
            "ExtensionOnlyAtTheEnd", { "/d/a.VLX.txt", "/d/aVLX" }, std::nullopt, { "/d/a.VLX.txt", "/d/aVLX" } },
        OpeningCase {
            "EncryptWinsOverTheExtension", { "--encrypt", "/d/a.VLX" }, FileCommand::Encrypt, { "/d/a.VLX" } },
        OpeningCase { "DecryptAfterThePaths", { "/d/a", "--decrypt" }, FileCommand::Decrypt, { "/d/a" } },
        OpeningCase { "ShredWithoutPathsAsksForThem", { "--shred" }, FileCommand::Shred, {} },
        OpeningCase { "OptionsEndAtTwoDashes", { "--", "/d/--encrypt", "/d/x.VLX" }, std::nullopt,
            { "/d/--encrypt", "/d/x.VLX" } }),
    [](const testing::TestParamInfo<OpeningCase>& row) { return row.param.name; });

TEST(StartupArgumentsTest, RelativePathsBecomeAbsoluteAgainstTheWorkingFolder)
{
    const std::filesystem::path here = std::filesystem::current_path();
    // A lone dash counts as a path, the two dashes vanish, and -c behind them is a path instead of
    // an option.
    const StartupRequest request = Parse({ "a.txt", "../b", "-", "--", "-c" });
    // The parent step is kept as typed: in /w the second path is /w/../b, not /b. Cleaning the
    // paths in the parser would break this comparison.
    const std::vector<std::string> expected { (here / "a.txt").string(), (here / "../b").string(),
        (here / "-").string(), (here / "-c").string() };
    EXPECT_EQ(request.paths, expected);
}

// Needs entries that exist, because a missing path counts as a file and the name alone would then
// decide.
TEST(StartupArgumentsTest, FolderNamedLikeAnEncryptedFileIsNotDecrypted)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "startup-arguments-test";
    // Clears what an interrupted earlier run may have left under the same name.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "photos.VLX");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // parser looks at it.
    std::ofstream(folder / "a.VLX") << "x";

    const std::string photos = (folder / "photos.VLX").string();
    const std::string file = (folder / "a.VLX").string();
    EXPECT_EQ(Parse({ file }).command, FileCommand::Decrypt);
    EXPECT_EQ(Parse({ photos }).command, std::nullopt);
    // One folder among the paths is enough to drop the Decrypt choice.
    EXPECT_EQ(Parse({ file, photos }).command, std::nullopt);
    std::filesystem::remove_all(folder);
}

TEST(StartupArgumentsTest, HelpAndVersionWinOverEverythingBeforeTwoDashes)
{
    EXPECT_EQ(Parse({ "--help" }).action, Action::PrintHelp);
    // Help is found even between an unknown option and a command, so a user with a wrong command
    // line still gets it.
    EXPECT_EQ(Parse({ "--bogus", "-h", "--shred" }).action, Action::PrintHelp);
    // Help beats version whichever comes first.
    EXPECT_EQ(Parse({ "--version", "--help" }).action, Action::PrintHelp);
    EXPECT_EQ(Parse({ "/d/a", "--version", "--bogus" }).action, Action::PrintVersion);
    const StartupRequest afterDashes = Parse({ "--", "--help", "--version" });
    EXPECT_EQ(afterDashes.action, Action::OpenWindow);
    // Behind the two dashes both words are ordinary relative paths.
    EXPECT_EQ(afterDashes.paths.size(), 2U);
}

// The window's help names the options that the table gives the window, short names too: those
// it shares with vellora-cli are the same entries.
TEST(StartupArgumentsTest, HelpListsTheWindowsOptionsOfTheTable)
{
    std::set<std::string> listed;
    std::istringstream help { std::string(UserTexts::WindowHelpText) };
    bool inOptions = false;
    // The first group demands the start or a character that is neither dash nor word character, so
    // a dash inside a longer word starts no match. The second group is the name: "-h, --help"
    // yields -h and --help.
    const std::regex name("(^|[^-\\w])(--?[a-z][a-z-]*)");
    for (std::string line; std::getline(help, line);) {
        // The heading must match to the letter; otherwise no name is collected and the sets
        // differ.
        if (line == "オプション (options):") {
            inOptions = true;
        } else if (line.empty()) {
            inOptions = false;
        } else if (inOptions && line.starts_with("  -")) {
            // The search starts behind the two-space indent, so the next double space ends the
            // names column. Dashes in the description are thus not taken for options. Without a
            // double space the whole line is kept.
            const std::string names = line.substr(0, line.find("  ", 2));
            for (auto it = std::sregex_iterator(names.begin(), names.end(), name); it != std::sregex_iterator(); ++it) {
                listed.insert((*it)[2]);
            }
        }
    }
    std::set<std::string> table;
    for (const CommandLineOption& option : CommandLineOptions) {
        // The use field is a set of bits, so an entry shared with another program still passes
        // this test.
        if ((option.use & OptionUse::Window) != 0) {
            table.emplace(option.name);
            if (!option.shortName.empty()) {
                table.emplace(option.shortName);
            }
        }
    }
    EXPECT_EQ(listed, table);
}

TEST(StartupArgumentsTest, DisplayIsNamedByAnyOfItsVariablesOrThePlatformOption)
{
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        bool named;
    };
    const std::vector<Case> cases {
        { {}, {}, false },
        { { { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } }, {}, false },
        { { { "HOME", "/root" } }, { "/d/a" }, false },
        { { { "DISPLAY", ":0" } }, {}, true },
        { { { "WAYLAND_DISPLAY", "wayland-1" } }, {}, true },
        { { { "QT_QPA_PLATFORM", "offscreen" } }, {}, true },
        { {}, { "-platform", "offscreen" }, true },
        { {}, { "--", "-platform" }, false },
    };
    for (const Case& row : cases) {
        // Answers like getenv: null for a variable that is not set, otherwise a pointer into the
        // row's map, which outlives the call. A variable set to empty text is a different answer,
        // yet the second row expects it to name no display either.
        const auto environment = [&](const char* name) -> const char* {
            const auto found = row.environment.find(name);
            return found == row.environment.end() ? nullptr : found->second.c_str();
        };
        // The rows have no names, so the message prints environment and arguments to tell which
        // one failed.
        EXPECT_EQ(StartupArguments::DisplayNamed(Parse(row.arguments), environment), row.named)
            << testing::PrintToString(row.environment) << " " << testing::PrintToString(row.arguments);
    }
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    // The argument that the refusal must quote, not merely some argument of the line.
    std::string named;
};

void PrintTo(const RefusalCase& row, std::ostream* out)
{
    *out << row.name;
}

class StartupRefusalTest : public testing::TestWithParam<RefusalCase> { };

// With two commands the later one is quoted: --encrypt, /d/a, --shred names --shred.
TEST_P(StartupRefusalTest, NamesTheArgument)
{
    const StartupRequest request = Parse(GetParam().arguments);
    EXPECT_EQ(request.action, Action::RefuseUsage);
    EXPECT_NE(request.refusal.find(GetParam().named), std::string::npos) << request.refusal;
    EXPECT_TRUE(request.refusal.ends_with(UserTexts::WindowUsageHint)) << request.refusal;
    // Paths read before the faulty argument are dropped too, so a refused request carries nothing
    // to act on.
    EXPECT_TRUE(request.paths.empty());
}

// --encrypted shows that a known option is not matched by its beginning, and -style stands last so
// that no argument is left to be its value.
INSTANTIATE_TEST_SUITE_P(CommandLines, StartupRefusalTest,
    testing::Values(RefusalCase { "UnknownLongOption", { "/d/a", "--encrypted" }, "--encrypted" },
        RefusalCase { "UnknownShortOption", { "-x", "/d/a" }, "-x" },
        RefusalCase { "TwoCommands", { "--encrypt", "/d/a", "--shred" }, "--shred" },
        RefusalCase { "SameCommandTwice", { "--decrypt", "--decrypt" }, "--decrypt" },
        RefusalCase { "ToolkitOptionWithoutItsValue", { "/d/a", "-style" }, "-style" }),
    [](const testing::TestParamInfo<RefusalCase>& row) { return row.param.name; });

// Someone may type a password as an option's value; the message must quote the option up to the
// equals sign and leave the rest out.
TEST(StartupArgumentsTest, RefusalNeverRepeatsWhatFollowsTheEqualsSign)
{
    const StartupRequest request = Parse({ "--password=Open-Sesame" });
    EXPECT_EQ(request.action, Action::RefuseUsage);
    EXPECT_NE(request.refusal.find("--password"), std::string::npos);
    EXPECT_EQ(request.refusal.find("Open-Sesame"), std::string::npos) << request.refusal;
}

TEST(StartupArgumentsTest, ToolkitOptionsArePassedOnAndTheirValuesAreNoPaths)
{
    // -platform and -style each consume the next argument while -reverse stands alone. So /d/b.VLX
    // is a style value here, although it looks like an encrypted file.
    const StartupRequest request
        = Parse({ "-platform", "offscreen", "/d/a.VLX", "-reverse", "-style", "/d/b.VLX", "--", "-sync" });
    const std::string afterDashes = (std::filesystem::current_path() / "-sync").string();
    EXPECT_EQ(request.action, Action::OpenWindow);
    // Order matters: each value has to stay directly behind its option.
    EXPECT_EQ(request.toolkitArguments,
        (std::vector<std::string> { "-platform", "offscreen", "-reverse", "-style", "/d/b.VLX" }));
    EXPECT_EQ(request.paths, (std::vector<std::string> { "/d/a.VLX", afterDashes }));
    // Only /d/a.VLX has the extension; the path made from -sync does not, so Decrypt is not
    // chosen.
    EXPECT_EQ(request.command, std::nullopt);
}

} // namespace
