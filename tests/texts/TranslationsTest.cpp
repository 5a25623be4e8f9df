/*
 * Checks the built-in catalogues against the texts of the program, in both directions, and then
 * the switching between languages. AllTexts gives the list of constants; the catalogue tests look
 * up their sources in each catalogue and look for each catalogue entry among them. The language in
 * use is shared by the whole process, so tests that change it belong in the ShownLanguage fixture,
 * which puts the earlier one back.
 */
#include "texts/Translations.h"
#include "texts/LanguageChoice.h"
#include "texts/TextCatalogue.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellora {
namespace {

// One constant as the catalogue tests see it: source is the key to look up, name identifies it in
// a failure.
struct CatalogueText {
    std::string_view name;
    std::string_view source;
    bool translated; // a UserText, and not a plain view that stays Japanese in every language
};

// Takes Source() and not the conversion to string_view, since that conversion follows the language
// in use and its result would be no key. A UserText matches this overload exactly, so it is
// preferred to the one below.
CatalogueText CatalogueEntry(std::string_view name, const UserText& text)
{
    return { name, text.Source(), true };
}

// Only for a constant declared without UserText, which the test then names.
[[maybe_unused]] CatalogueText CatalogueEntry(std::string_view name, std::string_view text)
{
    return { name, text, false };
}

// Every constant of texts/UserTexts.h, found there at configure time.
const std::vector<CatalogueText>& AllTexts()
{
    // Built at the first call and shared by the tests; the included file supplies the elements of
    // the braces.
    static const std::vector<CatalogueText> all {
#include "CatalogueEntries.inc"
    };
    return all;
}

// The numbers of the places a text has for FillText to fill.
std::set<char> PlacesOf(std::string_view text)
{
    // A set ignores order and repetition, so a translation may turn "%1 (%2)" into "%2: %1" and
    // still match. Writing k + 1 < size() keeps an empty text from wrapping below zero.
    std::set<char> places;
    for (std::size_t k = 0; k + 1 < text.size(); ++k) {
        if (text[k] == '%' && text[k + 1] >= '1' && text[k + 1] <= '9') {
            places.insert(text[k + 1]);
        }
    }
    return places;
}

// Kana, kanji, and full-width and half-width forms: what an English text never holds.
bool HasJapaneseCharacters(std::string_view text)
{
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto lead = static_cast<unsigned char>(text[k]);
        // Lead bytes E3 to E9 cover U+3000 to U+9FFF, and EF followed by BC or more covers U+FF00
        // upwards. Continuation bytes end at BF, so stepping byte by byte cannot mistake one for a
        // lead. An ellipsis (E2 80 A6) passes as English.
        if (lead >= 0xE3 && lead <= 0xE9) {
            return true;
        }
        if (lead == 0xEF && k + 1 < text.size() && static_cast<unsigned char>(text[k + 1]) >= 0xBC) {
            return true;
        }
    }
    return false;
}

// With an empty list the loops over AllTexts() would pass without checking anything.
TEST(TranslationsTest, CatalogueListIsComplete)
{
    // A handful of texts from the start, the middle and the end of the catalogue.
    for (const std::string_view name : { "OutOfMemory", "OkButton", "HelpAfterOptions", "WindowHelpText" }) {
        EXPECT_TRUE(std::any_of(AllTexts().begin(), AllTexts().end(), [name](const CatalogueText& text) {
            return text.name == name;
        })) << name;
    }
}

TEST(TranslationsTest, EnglishIsBuiltIn)
{
    const std::vector<std::string_view> languages = Translations::Catalogued();
    EXPECT_NE(std::find(languages.begin(), languages.end(), FallbackLanguage), languages.end());
    // Japanese is the key side of the catalogues and has none of its own.
    EXPECT_EQ(std::find(languages.begin(), languages.end(), SourceLanguage), languages.end());
}

TEST(TranslationsTest, EveryTextHasItsSideInEachLanguageWithTheSamePlaces)
{
    for (const std::string_view language : Translations::Catalogued()) {
        const TextCatalogue* catalogue = Translations::CatalogueOf(language);
        ASSERT_NE(catalogue, nullptr) << language;
        for (const CatalogueText& text : AllTexts()) {
            SCOPED_TRACE(std::string(language) + ": " + std::string(text.name));
            // A plain view is reported but still looked up, so one run shows both problems.
            EXPECT_TRUE(text.translated) << "declare it a UserText";
            const auto translation = catalogue->Find(text.source);
            if (!translation) {
                ADD_FAILURE() << "no entry in texts/po/" << language << ".po";
                // Goes on with the next text, as an empty optional must not be dereferenced below.
                continue;
            }
            EXPECT_FALSE(translation->empty());
            // A place missing from the translation would drop its value, such as the path, from
            // the message.
            EXPECT_EQ(PlacesOf(*translation), PlacesOf(text.source)) << *translation;
        }
    }
}

TEST(TranslationsTest, EnglishSideIsEnglish)
{
    const TextCatalogue* english = Translations::CatalogueOf(FallbackLanguage);
    ASSERT_NE(english, nullptr);
    for (const auto& [source, translation] : english->Entries()) {
        EXPECT_FALSE(HasJapaneseCharacters(translation)) << translation;
    }
}

// A translation whose Japanese text has changed since is never shown; it must go with the change.
TEST(TranslationsTest, EveryTranslationIsOfACatalogueText)
{
    for (const std::string_view language : Translations::Catalogued()) {
        for (const auto& entry : Translations::CatalogueOf(language)->Entries()) {
            // A variable of its own, because a structured binding cannot be captured by a lambda
            // before C++20.
            const std::string_view source = entry.first;
            EXPECT_TRUE(std::any_of(AllTexts().begin(), AllTexts().end(),
                [&source](const CatalogueText& text) { return text.source == source; }))
                << language << ": " << source;
        }
    }
}

// Switches the process to a language and back to the one it had.
class ShownLanguage : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early.
    void TearDown() override { Translations::Use(before); }

    // Read while GoogleTest constructs the fixture, before the test body can switch; each test
    // gets a new fixture.
    std::string_view before = Translations::Language();
};

TEST_F(ShownLanguage, EveryTextReadsInTheLanguageUsed)
{
    Translations::Use(FallbackLanguage);
    EXPECT_EQ(Translations::Language(), FallbackLanguage);
    const TextCatalogue* english = Translations::CatalogueOf(FallbackLanguage);
    ASSERT_NE(english, nullptr);
    for (const std::string_view source : { UserTexts::OkButton.Source(), UserTexts::CancelButton.Source() }) {
        // Find() gives an optional, and an empty one equals no text, so a missing entry fails here
        // too.
        EXPECT_EQ(Translations::Translate(source), english->Find(source));
    }
    // The same object is read again after the switch below and must then be Japanese: the language
    // counts when the text is read, not when the constant is made.
    const UserText& notFound = UserTexts::FileErrorNotFound;
    EXPECT_EQ(std::string_view(notFound), english->Find(notFound.Source()));
    EXPECT_EQ(FillText(notFound, { "/a" }), FillText(*english->Find(notFound.Source()), { "/a" }));
    std::ostringstream written;
    written << UserTexts::CancelButton;
    EXPECT_EQ(written.str(), std::string_view(UserTexts::CancelButton));
    // Without this, streaming and conversion could both give the Japanese text and still agree
    // with each other.
    EXPECT_NE(written.str(), UserTexts::CancelButton.Source());
    EXPECT_TRUE(std::string(written.str()) == UserTexts::CancelButton);

    // Accepted although this language has no catalogue; the texts then read as their sources.
    Translations::Use(SourceLanguage);
    EXPECT_EQ(std::string_view(notFound), notFound.Source());
    EXPECT_EQ(std::string_view(UserTexts::CancelButton), "ｷｬﾝｾﾙ");
}

TEST_F(ShownLanguage, LanguageWithoutCatalogueIsRefusedAndChangesNothing)
{
    // Starts from English so that a refused switch that fell back to Japanese would be noticed.
    Translations::Use(FallbackLanguage);
    EXPECT_THROW(Translations::Use("fr"), std::invalid_argument);
    EXPECT_EQ(Translations::Language(), FallbackLanguage);
    EXPECT_EQ(Translations::CatalogueOf("fr"), nullptr);
    // A null catalogue does not by itself mean an unusable language: "fr" and the source language
    // both give one, but Use() takes the latter.
    EXPECT_EQ(Translations::CatalogueOf(SourceLanguage), nullptr);
}

} // namespace
} // namespace vellora
