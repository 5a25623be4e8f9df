#pragma once

#include <string_view>
#include <vector>

namespace vellora {

class TextCatalogue;

// The language the process shows its texts in, chosen from the environment when a text is
// first read (ChooseTextLanguage), and the catalogues built into the program.
class Translations {
public:
    // SourceLanguage or a language with a catalogue.
    static std::string_view Language();

    // Shows the texts in `language` from now on, as the environment would have chosen it;
    // throws std::invalid_argument for a language that is neither Japanese nor catalogued.
    static void Use(std::string_view language);

    // The languages with a catalogue, Japanese not among them.
    static std::vector<std::string_view> Catalogued();

    // The catalogue of a language of Catalogued(); nullptr for any other.
    static const TextCatalogue* CatalogueOf(std::string_view language);

    // The text in the language shown: its translation, or the text as written where the
    // language is Japanese or the catalogue has none.
    static std::string_view Translate(std::string_view source);
};

} // namespace vellora
