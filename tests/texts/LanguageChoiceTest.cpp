/*
 * Runs ChooseTextLanguage over a table of environments and compares the language it picks with the
 * one expected. A case carries its variables in a map, and a lambda serves them to the function in
 * place of the process's own environment, so the test sets no real variable and has nothing to
 * restore. A further row in the table becomes a further test.
 */
#include "texts/LanguageChoice.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace vellora {
namespace {

// The transparent std::less<> lets find() take the string_view of the lookup without building a
// std::string. A row that leaves catalogued out gets English alone; a row that writes it, even as
// {}, replaces that default.
struct LanguageCase {
    const char* name;
    std::map<std::string, std::string, std::less<>> environment;
    std::string_view language;
    std::vector<std::string_view> catalogued { "en" };
};

// GoogleTest prints a failing case through this, so the report shows its name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const LanguageCase& choice)
{
    return out << choice.name;
}

class LanguageChoiceTest : public ::testing::TestWithParam<LanguageCase> { };

TEST_P(LanguageChoiceTest, FollowsTheVariablesAsGettextReadsThem)
{
    const LanguageCase& choice = GetParam();
    // The views point into the strings of the test parameter, which outlives the call. A missing
    // variable and one set to "" both come back as empty views; EmptyCountsAsUnset therefore
    // expects LANG to decide.
    const EnvironmentLookup environment = [&choice](std::string_view name) -> std::string_view {
        const auto found = choice.environment.find(name);
        return found != choice.environment.end() ? std::string_view(found->second) : std::string_view();
    };
    EXPECT_EQ(ChooseTextLanguage(environment, choice.catalogued), choice.language);
}

// Japanese can be the answer without standing in catalogued. In JapaneseLaterInList, with en
// catalogued, fr is passed over, ja_JP gives ja, and the en behind it no longer counts; in
// CInList, de is passed over and C settles on ja. A language without a catalogue ends in en, but
// NoCatalogueAtAll has no en to fall back on and expects ja.
INSTANTIATE_TEST_SUITE_P(Environments, LanguageChoiceTest,
    ::testing::Values(LanguageCase { "NothingSet", {}, "ja" }, LanguageCase { "C", { { "LANG", "C" } }, "ja" },
        LanguageCase { "Posix", { { "LANG", "POSIX" } }, "ja" },
        LanguageCase { "CUtf8", { { "LANG", "C.UTF-8" } }, "ja" },
        LanguageCase { "Japanese", { { "LANG", "ja_JP.UTF-8" } }, "ja" },
        LanguageCase { "JapaneseLanguageAlone", { { "LANG", "ja" } }, "ja" },
        LanguageCase { "English", { { "LANG", "en_US.UTF-8" } }, "en" },
        // Not installed here: the variable decides, not whether setlocale could use it.
        LanguageCase { "UninstalledEnglish", { { "LANG", "en_ZW.UTF-8" } }, "en" },
        LanguageCase { "FrenchWithoutCatalogue", { { "LANG", "fr_FR" } }, "en" },
        LanguageCase { "ModifierAndCharset", { { "LANG", "de_DE.ISO-8859-15@euro" } }, "en" },
        LanguageCase { "AllOverLang", { { "LC_ALL", "ja_JP.UTF-8" }, { "LANG", "en_US.UTF-8" } }, "ja" },
        LanguageCase { "AllOverMessages", { { "LC_ALL", "en_US.UTF-8" }, { "LC_MESSAGES", "ja_JP.UTF-8" } }, "en" },
        LanguageCase { "MessagesOverLang", { { "LC_MESSAGES", "en_GB.UTF-8" }, { "LANG", "ja_JP.UTF-8" } }, "en" },
        LanguageCase { "AllCOverLang", { { "LC_ALL", "C" }, { "LANG", "en_US.UTF-8" } }, "ja" },
        LanguageCase { "EmptyCountsAsUnset", { { "LC_ALL", "" }, { "LANG", "en_US.UTF-8" } }, "en" },
        // LANGUAGE is not read at all in the C locale, as gettext does.
        LanguageCase { "LanguageWithoutLocale", { { "LANGUAGE", "en" } }, "ja" },
        LanguageCase { "LanguageInCLocale", { { "LANGUAGE", "en" }, { "LANG", "C.UTF-8" } }, "ja" },
        LanguageCase { "LanguageOverLocale", { { "LANGUAGE", "en" }, { "LANG", "ja_JP.UTF-8" } }, "en" },
        LanguageCase { "JapaneseFirstInList", { { "LANGUAGE", "ja:en" }, { "LANG", "en_US.UTF-8" } }, "ja" },
        LanguageCase { "FirstCataloguedInList", { { "LANGUAGE", "fr:en" }, { "LANG", "fr_FR.UTF-8" } }, "en" },
        LanguageCase { "JapaneseLaterInList", { { "LANGUAGE", "fr:ja_JP:en" }, { "LANG", "fr_FR.UTF-8" } }, "ja" },
        LanguageCase { "CInList", { { "LANGUAGE", "de:C:en" }, { "LANG", "de_DE.UTF-8" } }, "ja" },
        LanguageCase { "NothingCataloguedInList", { { "LANGUAGE", "fr:de" }, { "LANG", "fr_FR.UTF-8" } }, "en" },
        LanguageCase { "EmptyListEntries", { { "LANGUAGE", "::en_GB:" }, { "LANG", "de_DE.UTF-8" } }, "en" },
        LanguageCase { "EmptyListFallsToLocale", { { "LANGUAGE", "" }, { "LANG", "ja_JP.UTF-8" } }, "ja" },
        LanguageCase { "ThirdLanguage", { { "LANG", "fr_CA.UTF-8" } }, "fr", { "en", "fr" } },
        LanguageCase { "ThirdLanguageInList", { { "LANGUAGE", "de:fr" }, { "LANG", "de_DE" } }, "fr", { "en", "fr" } },
        LanguageCase { "NoCatalogueAtAll", { { "LANG", "en_US.UTF-8" } }, "ja", {} }),
    [](const ::testing::TestParamInfo<LanguageCase>& choice) { return std::string(choice.param.name); });

} // namespace
} // namespace vellora
