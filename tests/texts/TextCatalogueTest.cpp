/*
 * Builds small compiled catalogues in memory and checks that TextCatalogue reads them in both byte
 * orders and refuses damaged ones with std::invalid_argument. CatalogueBytes lays out a sound
 * image from Sample; the damage cases then cut it or overwrite one word before it goes to the
 * constructor. The same little-endian image passes in the byte order test, so a refusal comes from
 * the damage.
 */
#include "texts/TextCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace vellora {
namespace {

// A catalogue as msgfmt compiles one: a header of seven words, the table of sources, the table
// of translations, then the strings, each ended by a NUL byte.
class CatalogueBytes {
public:
    // The map iterates in byte order of the sources, which gives the sorted source table that the
    // format asks for; the header, with its empty source, comes first. With three entries the
    // tables start at 28 and 52 and the strings at 76.
    CatalogueBytes(const std::map<std::string, std::string>& entries, bool bigEndianWords)
        : bigEndian(bigEndianWords)
    {
        const auto count = static_cast<std::uint32_t>(entries.size());
        const std::uint32_t sources = 28;
        // A table row is two words, length and offset, so it takes 8 bytes.
        const std::uint32_t translations = sources + 8 * count;
        std::uint32_t next = translations + 8 * count;
        std::string strings;
        std::string sourceTable;
        std::string translationTable;
        for (const auto& [source, translation] : entries) {
            // A source and its translation lie next to each other among the strings, while their
            // rows go to separate tables. The stored length leaves out the NUL but next counts it:
            // the empty source gets the row (0, 76) and its translation starts at 77.
            for (auto [text, table] : { std::pair { &source, &sourceTable }, { &translation, &translationTable } }) {
                Append(*table, static_cast<std::uint32_t>(text->size()));
                Append(*table, next);
                strings += *text + '\0';
                next += static_cast<std::uint32_t>(text->size() + 1);
            }
        }
        // Written after the loop because the last word needs the final value of next, the end of
        // the image. The 0 before it says that the hash table there is empty.
        for (const std::uint32_t word : { 0x950412DEu, 0u, count, sources, translations, 0u, next }) {
            Append(bytes, word);
        }
        bytes += sourceTable + translationTable + strings;
    }

    // Overwrites four bytes in the image's own byte order and keeps its length, provided that four
    // bytes exist at the offset. Offset 28 is the length of the first source, 32 its position.
    void SetWord(std::size_t offset, std::uint32_t word)
    {
        std::string written;
        Append(written, word);
        bytes.replace(offset, 4, written);
    }

    std::string bytes;

private:
    // Shifts instead of copying memory, so the result does not depend on the host: 28 becomes 1C
    // 00 00 00, or 00 00 00 1C when bigEndian is set.
    void Append(std::string& target, std::uint32_t word) const
    {
        for (int k = 0; k < 4; ++k) {
            const int shift = 8 * (bigEndian ? 3 - k : k);
            target += static_cast<char>((word >> shift) & 0xFF);
        }
    }

    bool bigEndian;
};

const std::map<std::string, std::string> Sample { { "", "Content-Type: text/plain; charset=UTF-8\n" },
    { "ｷｬﾝｾﾙ", "Cancel" }, { "%1 が見つかりません。", "%1 was not found." } };

class ByteOrderTest : public ::testing::TestWithParam<bool> { };

TEST_P(ByteOrderTest, FindsEachTranslationByItsSource)
{
    const CatalogueBytes compiled(Sample, GetParam());
    const TextCatalogue catalogue(compiled.bytes);
    EXPECT_EQ(catalogue.Find("ｷｬﾝｾﾙ"), "Cancel");
    EXPECT_EQ(catalogue.Find("%1 が見つかりません。"), "%1 was not found.");
    EXPECT_EQ(catalogue.Find("OK"), std::nullopt);
    // The header is the catalogue's description, not a text of the program.
    EXPECT_EQ(catalogue.Find(""), std::nullopt);
    // Three entries were written; the header is left out of the count.
    EXPECT_EQ(catalogue.Entries().size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Orders, ByteOrderTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& order) { return order.param ? "BigEndian" : "LittleEndian"; });

struct Damage {
    const char* name;
    std::function<void(CatalogueBytes&)> apply;
};

std::ostream& operator<<(std::ostream& out, const Damage& damage)
{
    return out << damage.name;
}

class DamagedCatalogueTest : public ::testing::TestWithParam<Damage> { };

TEST_P(DamagedCatalogueTest, IsRefused)
{
    CatalogueBytes compiled(Sample, false);
    GetParam().apply(compiled);
    // Another exception type, such as std::out_of_range from a string access, also fails the test.
    EXPECT_THROW(TextCatalogue { compiled.bytes }, std::invalid_argument);
}

// Several values are chosen to wrap in 32 bits: 0x40000000 entries of 8 bytes come to 0, and
// 0xFFFFFFF0 plus three rows comes to 8, so a bounds check in 32-bit sums would let them through.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedCatalogueTest,
    ::testing::Values(Damage { "Empty", [](CatalogueBytes& c) { c.bytes.clear(); } },
        Damage { "CutInTheMagic", [](CatalogueBytes& c) { c.bytes.resize(3); } },
        Damage { "CutInTheHeader", [](CatalogueBytes& c) { c.bytes.resize(14); } },
        Damage { "CutInTheStrings", [](CatalogueBytes& c) { c.bytes.resize(c.bytes.size() - 5); } },
        Damage { "OtherMagic", [](CatalogueBytes& c) { c.SetWord(0, 0x12345678); } },
        Damage { "LaterRevision", [](CatalogueBytes& c) { c.SetWord(4, 0x00010000); } },
        Damage { "MoreEntriesThanTables", [](CatalogueBytes& c) { c.SetWord(8, 0x40000000); } },
        Damage { "TableBeyondTheEnd", [](CatalogueBytes& c) { c.SetWord(12, 0xFFFFFFF0); } },
        Damage { "StringBeyondTheEnd", [](CatalogueBytes& c) { c.SetWord(32, 0xFFFFFFFF); } },
        Damage { "StringLongerThanTheRest", [](CatalogueBytes& c) { c.SetWord(28, 0x7FFFFFFF); } }),
    [](const ::testing::TestParamInfo<Damage>& damage) { return std::string(damage.param.name); });

} // namespace
} // namespace vellora
