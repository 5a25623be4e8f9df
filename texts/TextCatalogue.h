#pragma once

#include <map>
#include <optional>
#include <string_view>

namespace vellora {

// The translations of one language, read from a compiled gettext catalogue (.mo). The texts
// stay in the catalogue's bytes, which must outlive it.
class TextCatalogue {
public:
    // Reads a catalogue of either byte order; throws std::invalid_argument for anything that
    // is not one, or whose tables point outside it.
    explicit TextCatalogue(std::string_view compiled);

    // The translation of a text as written in the catalogue, if there is one.
    std::optional<std::string_view> Find(std::string_view source) const;

    // Every translated text by its source; the header entry (an empty source) is left out.
    const std::map<std::string_view, std::string_view>& Entries() const { return entries; }

private:
    std::map<std::string_view, std::string_view> entries;
};

} // namespace vellora
