/*
 * Checks the hexadecimal form of the clipboard's cipher text, then the encryption that is written
 * in it. The encoder keeps a strict layout of capital digits with a line break after each 32nd
 * byte, while the decoder accepts nearly anything and makes bytes of it by fixed rules. The round
 * trips use generated bytes that are the same in every run, with lengths chosen around the line
 * breaks and the size limit.
 */
#include "clipboard/HexText.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vellora {
namespace {

// A Shift_JIS password: its lead bytes take the fold's long way round.
const std::string JapanesePassword = "\x88\xC3\x8D\x86\xB1\xB2pw";

// A linear congruential generator with a fixed start, so a failure can be repeated. The unsigned
// arithmetic wraps at 32 bits as intended, and the cast keeps bits 23 to 30, because the lowest
// bits of such a generator repeat after a few steps.
std::string SampleBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    std::uint32_t value = 12345;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<char>(value >> 23);
    }
    return bytes;
}

std::string HexDigitsOnly(const std::string& text)
{
    std::string digits;
    for (char character : text) {
        if (character != '\r' && character != '\n') {
            digits += character;
        }
    }
    return digits;
}

TEST(EncodeHexText, WritesCapitalDigitsHighNibbleFirst)
{
    // The length 7 is given because the first byte is a NUL, at which a plain literal would end.
    EXPECT_EQ(EncodeHexText(std::string("\x00\x09\x0A\x7F\x80\xAB\xFF", 7)), "00090A7F80ABFF");
    EXPECT_EQ(EncodeHexText(""), "");
}

struct LayoutCase {
    std::size_t bytes;
    std::vector<std::size_t> lineLengths; // digits between the line breaks
    bool endsWithLineBreak;
};

class EncodeHexTextLayout : public testing::TestWithParam<LayoutCase> { };

TEST_P(EncodeHexTextLayout, BreaksTheLineAfterEvery32ndByte)
{
    const LayoutCase& layout = GetParam();
    const std::string text = EncodeHexText(SampleBytes(layout.bytes));
    // Two digits for each byte and two characters for each full line: 33 bytes give 66 + 2 = 68
    // characters.
    EXPECT_EQ(text.size(), 2 * layout.bytes + 2 * (layout.bytes / 32));

    std::vector<std::size_t> lineLengths;
    std::size_t lineStart = 0;
    // The body moves lineStart past the break before the next search begins there.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", lineStart)) {
        lineLengths.push_back(at - lineStart);
        lineStart = at + 2;
    }
    // After a final line break nothing is left, so 32 bytes count as one line of 64 digits and not
    // as a second, empty one.
    if (lineStart < text.size()) {
        lineLengths.push_back(text.size() - lineStart);
    }
    EXPECT_EQ(lineLengths, layout.lineLengths);
    EXPECT_EQ(text.ends_with("\r\n"), layout.endsWithLineBreak);
    EXPECT_EQ(HexDigitsOnly(text).size(), 2 * layout.bytes);
}

INSTANTIATE_TEST_SUITE_P(Lengths, EncodeHexTextLayout,
    testing::Values(LayoutCase { 1, { 2 }, false }, LayoutCase { 31, { 62 }, false }, LayoutCase { 32, { 64 }, true },
        LayoutCase { 33, { 64, 2 }, false }, LayoutCase { 64, { 64, 64 }, true },
        LayoutCase { 65, { 64, 64, 2 }, false }));

struct DecodeCase {
    const char* name;
    std::string text;
    std::string bytes;
};

void PrintTo(const DecodeCase& decode, std::ostream* out)
{
    *out << decode.name;
}

class DecodeHexTextRules : public testing::TestWithParam<DecodeCase> { };

TEST_P(DecodeHexTextRules, DecodesPairs)
{
    EXPECT_EQ(DecodeHexText(GetParam().text), GetParam().bytes);
}

// The high digit is searched for, but the character after it is taken as the low digit whatever it
// is. In these cases a low character other than 0 to 9 counts as the low four bits of its code
// minus 55: a space is 32 - 55 = -23, which gives 9, so "A " becomes A9. The NUL after the text
// gives 9 as well, so "ABC" ends in C9.
INSTANTIATE_TEST_SUITE_P(Texts, DecodeHexTextRules,
    testing::Values(DecodeCase { "Capitals", "00FF7A", std::string("\x00\xFF\x7A", 3) },
        DecodeCase { "LowerCaseAsLowDigits", "1a2b", "\x1A\x2B" },
        // A lower-case letter is skipped where a high digit is wanted; the last digit pairs with the NUL.
        DecodeCase { "LowerCaseAsHighDigitsSkipped", "a1b2", "\x1B\x29" },
        DecodeCase { "OddDigitCount", "ABC", "\xAB\xC9" }, DecodeCase { "NoDigits", "hello, world!\r\n", "" },
        DecodeCase { "Empty", "", "" },
        DecodeCase { "BreaksAndSpacesBetweenPairs", "  AB\r\n\r\nCD  EF\n", "\xAB\xCD\xEF" },
        DecodeCase { "SpaceInsidePair", "A BC", "\xA9\xBC" }, DecodeCase { "CrInsidePair", "A\rBC", "\xA6\xBC" },
        DecodeCase { "LfInsidePair", "A\nBC", "\xA3\xBC" },
        // A broken pair shifts every later pair by one character.
        DecodeCase { "ShiftAfterBrokenPair", "1 2345", "\x19\x23\x45" },
        DecodeCase { "SkipsOtherBytesBeforeHighDigit", "\x82\xA0G-+Z9", "\x99" },
        DecodeCase { "LowDigitUnchecked", "1G", "\x10" }),
    [](const testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });

TEST(ClipboardText, EncryptsTheWorkedExampleAsOneBlock)
{
    // Seed 1 with no password leaves the stream seeded with 1: the engine's worked example.
    EXPECT_EQ(EncryptClipboardText("abcde", "", 1), "E04841B3DD");
    EXPECT_EQ(DecryptClipboardText("E04841B3DD", "", 1), "abcde");
}

// Nothing random goes into the cipher text: the text, password and seed settle it completely.
TEST(ClipboardText, IsTheSameForTheSameTextAndPassword)
{
    const std::string plain = "クリップボードの平文 \x88\xC3\x8D\x86";
    const std::string cipher = EncryptClipboardText(plain, JapanesePassword);
    EXPECT_EQ(EncryptClipboardText(plain, JapanesePassword), cipher);
    EXPECT_NE(EncryptClipboardText(plain, "other"), cipher);
    EXPECT_NE(EncryptClipboardText(plain, JapanesePassword, ClipboardSeed + 1), cipher);
    EXPECT_EQ(cipher.find_first_not_of("0123456789ABCDEF\r\n"), std::string::npos);
}

TEST(ClipboardText, EmptyTextStaysEmpty)
{
    EXPECT_EQ(EncryptClipboardText("", JapanesePassword), "");
    EXPECT_EQ(DecryptClipboardText("", JapanesePassword), "");
    // A text without a single digit decodes to no bytes, which is an empty result and not an
    // error.
    EXPECT_EQ(DecryptClipboardText("no digits here\r\n", ""), "");
}

TEST(ClipboardText, IgnoresLineBreaksAndSpacesBetweenPairs)
{
    const std::string plain = SampleBytes(100);
    const std::string cipher = EncryptClipboardText(plain, "");
    EXPECT_EQ(DecryptClipboardText(HexDigitsOnly(cipher), ""), plain);

    std::string spread;
    // Steps of two never split a pair, because a line break is two characters long as well and
    // makes a piece of its own. Spaces put inside a pair would be read as its low digit.
    for (std::size_t at = 0; at < cipher.size(); at += 2) {
        spread += cipher.substr(at, 2) + " \r\n";
    }
    EXPECT_EQ(DecryptClipboardText(spread, ""), plain);
}

// The cipher text carries nothing to check a password against, so a wrong one throws nothing and
// the length stays right.
TEST(ClipboardText, WrongPasswordGivesGarbageOfTheSameLength)
{
    const std::string plain = SampleBytes(77);
    const std::string garbage = DecryptClipboardText(EncryptClipboardText(plain, "right"), "wrong");
    EXPECT_EQ(garbage.size(), plain.size());
    EXPECT_NE(garbage, plain);
}

// Lengths 0 to 32768: all of the short ones, every one close to a multiple of 32 near both ends,
// and a spread through the middle.
std::vector<std::size_t> RoundTripLengths()
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) {
        lengths.push_back(n);
    }
    // 997 leaves 5 when divided by 32, so these 33 lengths, 211 to 32115, meet every possible
    // length of the last line.
    for (std::size_t n = 211; n < 32500; n += 997) {
        lengths.push_back(n);
    }
    for (std::size_t multiple = 1000; multiple <= 1024; ++multiple) {
        // The second condition matters for the last multiple alone: 32 * 1024 is the limit itself,
        // so 32767 and 32768 are taken and 32769 is left out.
        for (std::size_t n = 32 * multiple - 1; n <= 32 * multiple + 1 && n <= MaxClipboardTextBytes; ++n) {
            lengths.push_back(n);
        }
    }
    return lengths;
}

class ClipboardTextRoundTrip : public testing::TestWithParam<std::size_t> { };

TEST_P(ClipboardTextRoundTrip, GivesBackEveryByte)
{
    const std::string plain = SampleBytes(GetParam());
    const std::string cipher = EncryptClipboardText(plain, JapanesePassword);
    // The size is checked as well, because the decoder ignores line breaks and the round trip
    // would not notice a missing one.
    EXPECT_EQ(cipher.size(), 2 * plain.size() + 2 * (plain.size() / 32));
    EXPECT_EQ(DecryptClipboardText(cipher, JapanesePassword), plain);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ClipboardTextRoundTrip, testing::ValuesIn(RoundTripLengths()));

TEST(ClipboardText, EmptyPasswordWorksBothWays)
{
    const std::string plain = "plain text";
    EXPECT_EQ(DecryptClipboardText(EncryptClipboardText(plain, ""), ""), plain);
}

TEST(ClipboardText, RefusesPlainTextBeyondOneBlock)
{
    const std::string plain = SampleBytes(MaxClipboardTextBytes + 1);
    // Written out instead of EXPECT_THROW so that the message can be compared too. FAIL is reached
    // only when nothing was thrown.
    try {
        EncryptClipboardText(plain, "");
        FAIL() << "encrypted more than one block";
    } catch (const ClipboardTextTooLong& error) {
        EXPECT_EQ(error.what(), UserTexts::ClipboardTextTooLong);
    }
}

TEST(ClipboardText, RefusesCipherTextThatDecodesBeyondOneBlock)
{
    const std::string justFits = EncodeHexText(SampleBytes(MaxClipboardTextBytes));
    EXPECT_EQ(DecryptClipboardText(justFits, "").size(), MaxClipboardTextBytes);
    // One more digit is enough: it pairs with the NUL after the text and makes byte 32769.
    EXPECT_THROW(DecryptClipboardText(justFits + "A", ""), ClipboardTextTooLong);
}

} // namespace
} // namespace vellora
