/*
 * Parses a compiled gettext catalogue into a map from source text to translation. The reader
 * settles the byte order from the first word, then checks each offset and length against the data
 * before use. The map holds views, so no text is copied.
 */
#include "texts/TextCatalogue.h"

#include <cstdint>
#include <stdexcept>

namespace vellora {
namespace {

constexpr std::uint32_t Magic = 0x950412DE;
constexpr std::uint32_t SwappedMagic = 0xDE120495;

// Reads the catalogue's 32-bit words in the order its magic number says it was written in.
class CatalogueReader {
public:
    explicit CatalogueReader(std::string_view compiled)
        : bytes(compiled)
    {
        // The word is read here with swapped still false, lowest byte first whatever the machine.
        // A file written highest byte first therefore shows SwappedMagic, and later words are
        // turned round.
        const std::uint32_t magic = Word(0);
        if (magic != Magic && magic != SwappedMagic) {
            throw std::invalid_argument("not a compiled gettext catalogue");
        }
        swapped = magic == SwappedMagic;
    }

    std::uint32_t Word(std::size_t offset) const
    {
        // Comparing the offset first keeps the subtraction from wrapping below zero; String checks
        // its start the same way.
        if (offset > bytes.size() || bytes.size() - offset < 4) {
            throw std::invalid_argument("gettext catalogue cut short");
        }
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + k]));
            word |= byte << (8 * (swapped ? 3 - k : k));
        }
        return word;
    }

    // The string that a table's entry at `offset` describes (its length, then where it starts).
    std::string_view String(std::size_t offset) const
    {
        const std::size_t length = Word(offset);
        const std::size_t start = Word(offset + 4);
        if (start > bytes.size() || bytes.size() - start < length) {
            throw std::invalid_argument("gettext catalogue string out of bounds");
        }
        return bytes.substr(start, length);
    }

private:
    std::string_view bytes;
    bool swapped = false;
};

} // namespace

TextCatalogue::TextCatalogue(std::string_view compiled)
{
    const CatalogueReader reader(compiled);
    if (reader.Word(4) != 0) {
        throw std::invalid_argument("unknown gettext catalogue revision");
    }
    // Entries of both tables take 8 bytes, a length and a start, and the same index pairs a source
    // with its translation. With the sources at 28, entry 2 is read at 28 + 16 = 44.
    const std::size_t count = reader.Word(8);
    const std::size_t sources = reader.Word(12);
    const std::size_t translations = reader.Word(16);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view source = reader.String(sources + 8 * k);
        // The empty source's translation is the catalogue's metadata; kept, it would be shown
        // whenever an empty text is translated.
        if (!source.empty()) {
            entries.emplace(source, reader.String(translations + 8 * k));
        }
    }
}

std::optional<std::string_view> TextCatalogue::Find(std::string_view source) const
{
    if (const auto found = entries.find(source); found != entries.end()) {
        return found->second;
    }
    return std::nullopt;
}

} // namespace vellora
