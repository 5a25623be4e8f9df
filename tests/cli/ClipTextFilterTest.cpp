#include "cli/ClipTextFilter.h"
#include "cli/CliFailure.h"
#include "clipboard/AgeClipboardText.h"
#include "clipboard/HexText.h"
#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace vellora {
namespace {

constexpr std::uint32_t Seed = ClipboardSeed;

TEST(ClipTextFilter, RoundTripsJapaneseText)
{
    const std::string text = "パスワードで守る日本語のテキスト。\r\nｶﾀｶﾅ と ASCII も。\n";
    const std::string cipher = ClipTextFilter::Encrypt(text, "\x8C\xAE", Seed);
    EXPECT_EQ(cipher.find_first_not_of("0123456789ABCDEF\r\n"), std::string::npos) << cipher;
    // The decryption takes the password as typed, as it may be an age text's passphrase.
    EXPECT_EQ(ClipTextFilter::Decrypt(cipher, Secret("鍵"), Seed), text);
}

TEST(ClipTextFilter, EncryptsTheCodePage932BytesThatTheWindowWouldHold)
{
    // 日本 is 93 FA 96 7B in code page 932: the cipher text must be that of these bytes, so that
    // the window decrypts what the command line encrypted and the other way round.
    EXPECT_EQ(ClipTextFilter::Encrypt("日本", "pw", Seed), EncryptClipboardText("\x93\xFA\x96\x7B", "pw", Seed));
    EXPECT_EQ(ClipTextFilter::Decrypt(EncryptClipboardText("\x93\xFA\x96\x7B", "pw", 7), Secret("pw"), 7), "日本");
    EXPECT_NE(ClipTextFilter::Encrypt("日本", "pw", 7), ClipTextFilter::Encrypt("日本", "pw", Seed));
}

TEST(ClipTextFilter, TakesTheTextUpToItsFirstNul)
{
    using namespace std::string_literals;
    EXPECT_EQ(ClipTextFilter::Encrypt("ab\0cd"s, "", Seed), ClipTextFilter::Encrypt("ab", "", Seed));
    // Decrypted bytes with a NUL in them (as a wrong password may give) end at the NUL.
    const std::string cipher = EncryptClipboardText("A\0B"s, "pw", Seed);
    EXPECT_EQ(ClipTextFilter::Decrypt(cipher, Secret("pw"), Seed), "A");
    EXPECT_EQ(ClipTextFilter::Decrypt(cipher + "\0junk"s, Secret("pw"), Seed), "A");
}

// An armored age text is told by its BEGIN line and opened with the passphrase as typed, which
// code page 932 need not hold; a wrong one is named as a file's would be.
TEST(ClipTextFilter, OpensAnArmoredAgeTextWithThePassphraseAsTyped)
{
    const Secret passphrase("ünïcode 😀");
    const std::string text = "秘密のメモ\n";
    const std::string armored = "\r\n" + AgeClipboardText::Encrypt(text, passphrase);
    EXPECT_EQ(ClipTextFilter::Decrypt(armored, passphrase, Seed), text);
    try {
        ClipTextFilter::Decrypt(armored, Secret("other"), Seed);
        FAIL() << "opened with another passphrase";
    } catch (const CliFailure& failure) {
        EXPECT_EQ(failure.exitStatus(), ExitFailure);
        EXPECT_EQ(failure.what(), FillText(UserTexts::WrongPassword, { UserTexts::StandardInputName }));
    }
}

TEST(ClipTextFilter, RefusesTextsItCannotConvert)
{
    const auto statusOf = [](auto conversion) {
        try {
            conversion();
        } catch (const CliFailure& failure) {
            return failure.exitStatus();
        }
        return ExitSuccess;
    };
    EXPECT_EQ(statusOf([] { ClipTextFilter::Encrypt("emoji \xF0\x9F\x98\x80", "", Seed); }), ExitFailure);
    EXPECT_EQ(
        statusOf([] { ClipTextFilter::Encrypt(std::string(MaxClipboardTextBytes + 1, 'a'), "", Seed); }), ExitFailure);
    EXPECT_EQ(
        statusOf([] { ClipTextFilter::Encrypt(std::string(MaxClipboardTextBytes, 'a'), "", Seed); }), ExitSuccess);
    EXPECT_EQ(
        statusOf([] { ClipTextFilter::Decrypt(std::string(2 * MaxClipboardTextBytes + 2, 'A'), Secret(), Seed); }),
        ExitFailure);
}

} // namespace
} // namespace vellora
