/*
 * Runs vellora-cli under different locale variables and checks that its help and its messages come
 * out in the expected language. Each case changes this process's own environment around one run,
 * then puts it back. The expected texts are looked up in the same catalogues by language, so
 * rewording a translation does not break these tests.
 */
#include "tests/support/CliProcess.h"
#include "tests/support/FileTestSupport.h"
#include "texts/LanguageChoice.h"
#include "texts/TextCatalogue.h"
#include "texts/Translations.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace vellora {
namespace {

// A case that sets a variable outside this list has no effect, because the constructor looks up
// these names alone.
constexpr std::array<const char*, 4> LocaleVariables { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };

// Gives the programs that a test starts these locale variables, and none of the others, and
// puts back what the tests had.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(const std::map<std::string, std::string>& variables)
    {
        for (const char* name : LocaleVariables) {
            const char* value = std::getenv(name);
            // Copied into a string because setenv and unsetenv may invalidate the pointer from
            // getenv. An empty optional means unset, which differs from set but empty.
            saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            const auto given = variables.find(name);
            if (given != variables.end()) {
                setenv(name, given->second.c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }
    // A copy would restore the environment a second time, possibly over a later change.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

// A text as vellora-cli must show it in `language`.
std::string TextIn(std::string_view language, const UserText& text)
{
    if (language == SourceLanguage) {
        return std::string(text.Source());
    }
    const TextCatalogue* catalogue = Translations::CatalogueOf(language);
    const auto translation = catalogue != nullptr ? catalogue->Find(text.Source()) : std::nullopt;
    // A missing catalogue or entry gives a marker that the output should not contain, so the
    // comparison fails visibly.
    return translation ? std::string(*translation) : "(no translation)";
}

struct LocaleCase {
    const char* name;
    std::map<std::string, std::string> variables;
    std::string_view language;
};

// GoogleTest prints the parameter with this when a test fails, instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const LocaleCase& locale)
{
    return out << locale.name;
}

class CliLanguage : public testing::TestWithParam<LocaleCase> {
protected:
    test::CliResult Run(std::vector<std::string> arguments) const
    {
        // Must stay alive until RunCli returns; the destructor then restores the variables.
        const LocaleEnvironment environment(GetParam().variables);
        test::CliRun run;
        run.arguments = std::move(arguments);
        run.folder = folder.Path();
        // Read through `--password-fd 3`, so that the encrypt run can fail on the missing file and
        // not on the password.
        run.descriptor3 = "pw\n";
        return test::RunCli(run);
    }

    test::TemporaryFolder folder;
};

TEST_P(CliLanguage, HelpIsInTheLocalesLanguage)
{
    const test::CliResult result = Run({ "--help" });
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.out.starts_with(TextIn(GetParam().language, UserTexts::HelpBeforeOptions))) << result.out;
    EXPECT_TRUE(result.out.ends_with(TextIn(GetParam().language, UserTexts::HelpAfterOptions))) << result.out;
    EXPECT_NE(result.out.find(TextIn(GetParam().language, UserTexts::OptionHelpYes)), std::string::npos) << result.out;
}

TEST_P(CliLanguage, MessagesAreInTheLocalesLanguage)
{
    const test::CliResult missing = Run({ "encrypt", "--password-fd", "3", "missing" });
    EXPECT_EQ(missing.exitStatus, 1);
    // A failed file gives status 1 and exactly this line, while a refused option gives status 2
    // and a usage hint as well.
    EXPECT_EQ(missing.err, FillText(TextIn(GetParam().language, UserTexts::FileErrorNotFound), { "missing" }) + "\n");

    const test::CliResult unknown = Run({ "encrypt", "--frobnicate", "missing" });
    EXPECT_EQ(unknown.exitStatus, 2);
    const std::string refusal = FillText(TextIn(GetParam().language, UserTexts::UnknownOption), { "--frobnicate" });
    EXPECT_TRUE(unknown.err.starts_with(refusal)) << unknown.err;
    EXPECT_NE(unknown.err.find(TextIn(GetParam().language, UserTexts::UsageHint)), std::string::npos) << unknown.err;
}

// LANGUAGE=en wins over a Japanese LANG, giving "en", but is ignored when LC_ALL is C, giving
// "ja". A French locale gets English. The case names become test name suffixes, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Locales, CliLanguage,
    testing::Values(LocaleCase { "Unset", {}, "ja" }, LocaleCase { "C", { { "LANG", "C.UTF-8" } }, "ja" },
        LocaleCase { "Japanese", { { "LANG", "ja_JP.UTF-8" } }, "ja" },
        LocaleCase { "English", { { "LANG", "en_US.UTF-8" } }, "en" },
        LocaleCase { "UninstalledLocale", { { "LC_ALL", "fr_FR.UTF-8" } }, "en" },
        LocaleCase { "LanguageListInEnglish", { { "LANGUAGE", "en" }, { "LANG", "ja_JP.UTF-8" } }, "en" },
        LocaleCase { "LanguageIgnoredInC", { { "LANGUAGE", "en" }, { "LC_ALL", "C" } }, "ja" }),
    [](const testing::TestParamInfo<LocaleCase>& locale) { return std::string(locale.param.name); });

} // namespace
} // namespace vellora
