# Writes OUTPUT, a C++ file that holds each compiled catalogue of CATALOGUES (files named
# <language>.mo, separated by "|") as bytes, and EmbeddedCatalogues() listing them.
string(REPLACE "|" ";" catalogues "${CATALOGUES}")
set(arrays "")
set(entries "")
foreach(catalogue IN LISTS catalogues)
    get_filename_component(language "${catalogue}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${language}" identifier)
    file(READ "${catalogue}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "constexpr unsigned char catalogue_${identifier}[] = {\n    ${bytes}\n};\n")
    string(APPEND entries "    { \"${language}\", AsText(catalogue_${identifier}) },\n")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by texts/EmbedCatalogues.cmake from texts/po/*.po; do not edit.
#include \"texts/EmbeddedCatalogue.h\"

#include <cstddef>

namespace vellora {
namespace {

template <std::size_t Size> std::string_view AsText(const unsigned char (&bytes)[Size])
{
    return { reinterpret_cast<const char*>(bytes), Size };
}

${arrays}
} // namespace

std::span<const EmbeddedCatalogue> EmbeddedCatalogues()
{
    static const EmbeddedCatalogue catalogues[] = {
${entries}    };
    return catalogues;
}

} // namespace vellora
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
