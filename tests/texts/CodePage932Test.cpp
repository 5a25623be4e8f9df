#include "texts/CodePage932.h"
#include "tests/support/FileTestSupport.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vellora {
namespace {

struct Mapping {
    const char* name;
    std::string utf8;
    std::string codePage932;
};

void PrintTo(const Mapping& mapping, std::ostream* out)
{
    *out << mapping.name;
}

std::string MappingName(const testing::TestParamInfo<Mapping>& info)
{
    return info.param.name;
}

// Characters that convert the same way in both directions; a password converts as any text.
class CodePage932RoundTrip : public testing::TestWithParam<Mapping> { };

TEST_P(CodePage932RoundTrip, ConvertsBothWays)
{
    EXPECT_EQ(ToCodePage932(GetParam().utf8), GetParam().codePage932);
    EXPECT_EQ(ToCodePage932(Secret(GetParam().utf8)).View(), GetParam().codePage932);
    EXPECT_EQ(CodePage932Length(GetParam().utf8), GetParam().codePage932.size());
    EXPECT_EQ(FromCodePage932(GetParam().codePage932), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Characters, CodePage932RoundTrip,
    testing::Values(Mapping { "Empty", "", "" }, Mapping { "Ascii", "pass word~", "pass word~" },
        // 0x5C is the backslash in both directions; the yen sign only comes in (see below).
        Mapping { "Backslash", "C:\\temp", "C:\\temp" }, Mapping { "Kanji", "暗号化", "\x88\xC3\x8D\x86\x89\xBB" },
        Mapping { "HalfWidthKatakana", "ｱｲｳﾞ", "\xB1\xB2\xB3\xDE" },
        // The wave dash of this code page is the fullwidth tilde.
        Mapping { "FullwidthTilde", "\xEF\xBD\x9E", "\x81\x60" },
        Mapping { "HorizontalBar", "\xE2\x80\x95", "\x81\x5C" },
        Mapping { "FullwidthMinus", "\xEF\xBC\x8D", "\x81\x7C" }, Mapping { "ParallelTo", "\xE2\x88\xA5", "\x81\x61" },
        Mapping { "FullwidthNotSign", "\xEF\xBF\xA2", "\x81\xCA" },
        Mapping { "FullwidthCentAndPound", "\xEF\xBF\xA0\xEF\xBF\xA1", "\x81\x91\x81\x92" },
        Mapping { "NecCircledDigit", "①②", "\x87\x40\x87\x41" }, Mapping { "IbmExtension", "ⅰ纊", "\xFA\x40\xFA\x5C" },
        Mapping { "UserDefinedArea", "\xEE\x80\x80", "\xF0\x40" },
        Mapping { "EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3) },
        // Beyond the first block of a password's guarded memory, so that it grows while converting.
        Mapping { "Long", test::Repeated("暗号化", 200), test::Repeated("\x88\xC3\x8D\x86\x89\xBB", 200) }),
    MappingName);

// Characters that other systems write for the same code: accepted on the way in, given back as
// this code page's own character. The README and the help list the same pairs.
struct Alias {
    const char* name;
    std::string utf8;
    std::string codePage932;
    std::string comesBackAs;
};

void PrintTo(const Alias& alias, std::ostream* out)
{
    *out << alias.name;
}

class CodePage932Alias : public testing::TestWithParam<Alias> { };

TEST_P(CodePage932Alias, EncodesToTheSameCodeAndComesBackAsTheCodePagesOwnCharacter)
{
    EXPECT_EQ(ToCodePage932(GetParam().utf8), GetParam().codePage932);
    EXPECT_EQ(FromCodePage932(GetParam().codePage932), GetParam().comesBackAs);
}

INSTANTIATE_TEST_SUITE_P(Characters, CodePage932Alias,
    testing::Values(Alias { "YenSign", "¥", "\x5C", "\\" }, Alias { "Overline", "‾", "\x7E", "~" },
        Alias { "WaveDash", "〜", "\x81\x60", "～" }, Alias { "DoubleVerticalLine", "‖", "\x81\x61", "∥" },
        Alias { "MinusSign", "−", "\x81\x7C", "－" }, Alias { "CentSign", "¢", "\x81\x91", "￠" },
        Alias { "PoundSign", "£", "\x81\x92", "￡" }, Alias { "NotSign", "¬", "\x81\xCA", "￢" },
        Alias { "EmDash", "—", "\x81\x5C", "―" }),
    [](const testing::TestParamInfo<Alias>& alias) { return std::string(alias.param.name); });

// Characters with two codes, in the NEC-selected and the IBM extensions, come in from either and
// go out as the code that the system itself writes.
struct DuplicateCode {
    const char* name;
    std::string secondCode;
    std::string utf8;
    std::string firstCode;
};

void PrintTo(const DuplicateCode& duplicate, std::ostream* out)
{
    *out << duplicate.name;
}

class CodePage932Duplicate : public testing::TestWithParam<DuplicateCode> { };

TEST_P(CodePage932Duplicate, DecodesBothCodesToOneCharacter)
{
    EXPECT_EQ(FromCodePage932(GetParam().secondCode), GetParam().utf8);
    EXPECT_EQ(ToCodePage932(GetParam().utf8), GetParam().firstCode);
}

INSTANTIATE_TEST_SUITE_P(Characters, CodePage932Duplicate,
    testing::Values(DuplicateCode { "Kanji", "\xED\x40", "纊", "\xFA\x5C" },
        DuplicateCode { "BrokenBar", "\xEE\xFA", "\xEF\xBF\xA4", "\xFA\x55" },
        DuplicateCode { "NotSign", "\xEE\xF9", "\xEF\xBF\xA2", "\x81\xCA" },
        DuplicateCode { "SmallRomanNumeral", "\xEE\xEF", "ⅰ", "\xFA\x40" }),
    [](const testing::TestParamInfo<DuplicateCode>& param) { return std::string(param.param.name); });

class CodePage932Unrepresentable : public testing::TestWithParam<Mapping> { };

TEST_P(CodePage932Unrepresentable, IsRefusedWithTheCatalogueMessage)
{
    try {
        ToCodePage932(GetParam().utf8);
        FAIL() << "converted text that code page 932 cannot hold";
    } catch (const CodePage932Error& error) {
        EXPECT_EQ(error.what(), UserTexts::CodePage932Refusal);
    }
    EXPECT_THROW(ToCodePage932(Secret(GetParam().utf8)), CodePage932Error);
    EXPECT_THROW(CodePage932Length(GetParam().utf8), CodePage932Error);
}

INSTANTIATE_TEST_SUITE_P(Texts, CodePage932Unrepresentable,
    testing::Values(Mapping { "Emoji", "ok \xF0\x9F\x98\x80", "" }, Mapping { "Hangul", "한국", "" },
        Mapping { "EuroSign", "\xE2\x82\xAC", "" }, Mapping { "LastCharacterOnly", "暗号化\xE2\x82\xAC", "" },
        Mapping { "InvalidUtf8", "abc\xFF", "" }, Mapping { "TruncatedUtf8", "abc\xE3\x81", "" },
        // The converter gives nothing for these; "pw" and a tag character would be the password "pw".
        Mapping { "TagCharacterAfterPassword", "pw\xF3\xA0\x81\x81", "" },
        Mapping { "TagCancel", "\xF3\xA0\x81\xBF", "" },
        Mapping { "ByteOrderMark",
            "\xEF\xBB\xBF"
            "abc",
            "" }),
    MappingName);

// Bytes that are no character each become one U+FFFD; what follows them still decodes.
class CodePage932Undecodable : public testing::TestWithParam<Mapping> { };

TEST_P(CodePage932Undecodable, BecomesReplacementCharacter)
{
    EXPECT_EQ(FromCodePage932(GetParam().codePage932), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Bytes, CodePage932Undecodable,
    testing::Values(Mapping { "Byte80",
                        "a\xEF\xBF\xBD"
                        "b",
                        "a\x80"
                        "b" },
        Mapping { "ByteA0", "\xEF\xBF\xBD", "\xA0" },
        Mapping { "BytesFDToFF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xFD\xFE\xFF" },
        Mapping { "LeadByteAtEnd", "ab\xEF\xBF\xBD", "ab\x81" },
        // The bad trail byte is kept: here it is a space of its own.
        Mapping { "LeadByteBeforeSpace", "\xEF\xBF\xBD 暗", "\x81 \x88\xC3" },
        Mapping { "UnassignedRow", "\xEF\xBF\xBD@", "\x85\x40" }),
    MappingName);

TEST(CodePage932, DecodesTheWholeRangeOfBytesWithoutFailing)
{
    std::string everyPair;
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            everyPair += static_cast<char>(lead);
            everyPair += static_cast<char>(trail);
        }
    }
    const std::string utf8 = FromCodePage932(everyPair);
    // Whatever came out is valid UTF-8 and converts back without complaint, except for U+FFFD.
    std::string withoutReplacements;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t next = utf8.find("\xEF\xBF\xBD", at);
        withoutReplacements += utf8.substr(at, next - at);
        at = next == std::string::npos ? utf8.size() : next + 3;
    }
    EXPECT_NO_THROW(ToCodePage932(withoutReplacements));
}

} // namespace
} // namespace vellora
