/*
 * Checks the clipboard encryption that takes and gives UTF-8 text but works on its code page 932
 * bytes. Results are compared with the byte-level EncryptClipboardText, so the conversion is
 * tested apart from the cipher. Passwords are handed over as code page 932 bytes already. The
 * refusal cases then tell a text that cannot be converted from one that is too long.
 */
#include "clipboard/ClipboardText.h"

#include "clipboard/HexText.h"
#include "texts/CodePage932.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

namespace vellora {
namespace {

using namespace std::string_literals;

constexpr std::uint32_t Seed = ClipboardSeed;

TEST(ClipboardText, EncryptsTheCodePage932BytesOfTheText)
{
    // 日本 is 93 FA 96 7B and ｶﾅ is B6 C5 in code page 932: the cipher text is that of these
    // bytes, whichever front end made it, never that of the UTF-8 bytes.
    EXPECT_EQ(
        ClipboardText::Encrypt("日本ｶﾅ", "pw", Seed), EncryptClipboardText("\x93\xFA\x96\x7B\xB6\xC5", "pw", Seed));
    EXPECT_EQ(ClipboardText::Decrypt(EncryptClipboardText("\x93\xFA\x96\x7B", "pw", 7), "pw", 7), "日本");
}

TEST(ClipboardText, RoundTripsTextWithTheSameSeedAndPassword)
{
    // The text mixes double-byte characters, half-width katakana, ASCII and both kinds of line
    // end. The last character, ①, is in code page 932 but not in the basic Shift_JIS set.
    const std::string text = "パスワードで守る日本語のテキスト。\r\nｶﾀｶﾅ と ASCII も。\n～①";
    const std::string password = "\x88\xC3\x8D\x86"; // 暗号 in code page 932
    const std::string cipher = ClipboardText::Encrypt(text, password, Seed);
    EXPECT_EQ(cipher.find_first_not_of("0123456789ABCDEF\r\n"), std::string::npos) << cipher;
    EXPECT_EQ(ClipboardText::Decrypt(cipher, password, Seed), text);
    EXPECT_EQ(ClipboardText::Decrypt(ClipboardText::Encrypt("", "", Seed), "", Seed), "");
    EXPECT_NE(ClipboardText::Encrypt(text, password, Seed + 1), cipher);
}

TEST(ClipboardText, TakesEachTextUpToItsFirstNul)
{
    // The s suffix keeps the whole literal, NUL included. Without it the string would end at "ab"
    // and both sides would be the same call.
    EXPECT_EQ(ClipboardText::Encrypt("ab\0cd"s, "", Seed), ClipboardText::Encrypt("ab", "", Seed));
    // Decrypted bytes with a NUL in them, as a wrong password may give, end at the NUL.
    const std::string cipher = EncryptClipboardText("A\0B"s, "pw", Seed);
    EXPECT_EQ(ClipboardText::Decrypt(cipher, "pw", Seed), "A");
    // What follows a NUL in the cipher text is not decoded.
    EXPECT_EQ(ClipboardText::Decrypt(cipher + "\0"s + EncodeHexText("junk"), "pw", Seed), "A");
}

// The conversion is held as a function so that it runs inside the EXPECT_ macros; called while the
// cases are being built, it would throw outside any test.
struct Refusal {
    const char* name;
    std::function<std::string()> conversion;
    enum { Unrepresentable, TooLong, None } expected;
};

// GoogleTest prints the parameter through this operator, so a failure shows the case's name.
std::ostream& operator<<(std::ostream& out, const Refusal& refusal)
{
    return out << refusal.name;
}

class ClipboardTextRefusal : public testing::TestWithParam<Refusal> { };

// The limit counts code page 932 bytes: a double-byte character takes two of them, though three
// in UTF-8.
TEST_P(ClipboardTextRefusal, RefusesWhatItCannotConvertAndNothingElse)
{
    const Refusal& refusal = GetParam();
    // EXPECT_THROW passes for the named type alone, so a text refused for the wrong reason fails
    // too.
    switch (refusal.expected) {
    case Refusal::Unrepresentable:
        EXPECT_THROW(refusal.conversion(), CodePage932Error);
        break;
    case Refusal::TooLong:
        EXPECT_THROW(refusal.conversion(), ClipboardTextTooLong);
        break;
    case Refusal::None:
        EXPECT_NO_THROW(refusal.conversion());
        break;
    }
}

std::string Repeated(std::string_view piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// The limit is 32768 bytes. 16384 double-byte characters fill it exactly, though they take 49152
// bytes in UTF-8, so a count of UTF-8 bytes would wrongly refuse them. On decryption two digits
// make one byte: 65536 digits just fit, and two more are one byte too many. The emoji after the
// NUL is accepted because the text is cut before it is converted.
INSTANTIATE_TEST_SUITE_P(Texts, ClipboardTextRefusal,
    testing::Values(Refusal { "emoji", [] { return ClipboardText::Encrypt("ok \xF0\x9F\x98\x80", "", Seed); },
                        Refusal::Unrepresentable },
        Refusal { "hangul", [] { return ClipboardText::Encrypt("비밀", "", Seed); }, Refusal::Unrepresentable },
        Refusal { "broken UTF-8", [] { return ClipboardText::Encrypt("ab\xC3", "", Seed); }, Refusal::Unrepresentable },
        Refusal { "emoji in cipher text", [] { return ClipboardText::Decrypt("AB\xF0\x9F\x98\x80", "", Seed); },
            Refusal::Unrepresentable },
        Refusal { "emoji after the NUL", [] { return ClipboardText::Encrypt("ok\0\xF0\x9F\x98\x80"s, "", Seed); },
            Refusal::None },
        Refusal { "32768 single bytes",
            [] { return ClipboardText::Encrypt(std::string(MaxClipboardTextBytes, 'a'), "", Seed); }, Refusal::None },
        Refusal { "32769 single bytes",
            [] { return ClipboardText::Encrypt(std::string(MaxClipboardTextBytes + 1, 'a'), "", Seed); },
            Refusal::TooLong },
        Refusal { "16384 double-byte characters",
            [] { return ClipboardText::Encrypt(Repeated("字", MaxClipboardTextBytes / 2), "", Seed); }, Refusal::None },
        Refusal { "16385 double-byte characters",
            [] { return ClipboardText::Encrypt(Repeated("字", MaxClipboardTextBytes / 2 + 1), "", Seed); },
            Refusal::TooLong },
        Refusal { "32768 decoded bytes",
            [] { return ClipboardText::Decrypt(std::string(2 * MaxClipboardTextBytes, 'A'), "", Seed); },
            Refusal::None },
        Refusal { "32769 decoded bytes",
            [] { return ClipboardText::Decrypt(std::string(2 * MaxClipboardTextBytes + 2, 'A'), "", Seed); },
            Refusal::TooLong }),
    [](const testing::TestParamInfo<Refusal>& testInfo) {
        // GoogleTest allows no spaces or hyphens in a test name, so "broken UTF-8" becomes
        // "brokenUTF8". The names must still differ from one another once they are stripped.
        std::string name;
        for (const char* c = testInfo.param.name; *c != '\0'; ++c) {
            // The cast is needed because isalnum is undefined for a negative char value.
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                name += *c;
            }
        }
        return name;
    });

} // namespace
} // namespace vellora
