#pragma once

#include <span>
#include <string_view>

namespace vellora {

// A language's compiled catalogue, built from texts/po/<language>.po into the program.
struct EmbeddedCatalogue {
    std::string_view language;
    std::string_view compiled;
};

// One for each .po file, made at build time.
std::span<const EmbeddedCatalogue> EmbeddedCatalogues();

} // namespace vellora
