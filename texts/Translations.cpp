/*
 * Keeps the process's one shown language and answers text lookups from its catalogue. The
 * catalogues are parsed once on first need, and the shown entry is then chosen from the
 * environment, unless Use replaces it. Catalogued must not call Shown, whose first initialisation
 * calls it.
 */
#include "texts/Translations.h"

#include "texts/EmbeddedCatalogue.h"
#include "texts/LanguageChoice.h"
#include "texts/TextCatalogue.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

namespace vellora {
namespace {

using CatalogueMap = std::map<std::string_view, TextCatalogue, std::less<>>;

// The map is not changed after it is built, so pointers to its entries stay valid. A malformed
// catalogue throws from the first call, and the next call tries again.
const CatalogueMap& Catalogues()
{
    static const CatalogueMap catalogues = [] {
        CatalogueMap all;
        for (const EmbeddedCatalogue& embedded : EmbeddedCatalogues()) {
            all.emplace(embedded.language, TextCatalogue(embedded.compiled));
        }
        return all;
    }();
    return catalogues;
}

// The entry of the language shown; nullptr while it is Japanese.
const CatalogueMap::value_type* EntryOf(std::string_view language)
{
    if (language == SourceLanguage) {
        return nullptr;
    }
    const auto found = Catalogues().find(language);
    if (found == Catalogues().end()) {
        throw std::invalid_argument("no catalogue for language " + std::string(language));
    }
    return &*found;
}

std::string_view ProcessVariable(std::string_view name)
{
    // A string_view need not end in a NUL, which getenv requires, hence the copy.
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? value : "";
}

// One atomic pointer carries both the language's name and its catalogue, so a reader on another
// thread sees the two change together.
std::atomic<const CatalogueMap::value_type*>& Shown()
{
    static std::atomic<const CatalogueMap::value_type*> shown { EntryOf(
        ChooseTextLanguage(ProcessVariable, Translations::Catalogued())) };
    return shown;
}

} // namespace

std::string_view Translations::Language()
{
    const auto* entry = Shown().load();
    return entry != nullptr ? entry->first : SourceLanguage;
}

void Translations::Use(std::string_view language)
{
    // EntryOf throws before the store, so an unknown language leaves the shown one as it was.
    Shown().store(EntryOf(language));
}

std::vector<std::string_view> Translations::Catalogued()
{
    std::vector<std::string_view> languages;
    for (const auto& [language, catalogue] : Catalogues()) {
        languages.push_back(language);
    }
    return languages;
}

const TextCatalogue* Translations::CatalogueOf(std::string_view language)
{
    const auto found = Catalogues().find(language);
    return found != Catalogues().end() ? &found->second : nullptr;
}

std::string_view Translations::Translate(std::string_view source)
{
    const auto* entry = Shown().load();
    if (entry == nullptr) {
        return source;
    }
    return entry->second.Find(source).value_or(source);
}

} // namespace vellora
