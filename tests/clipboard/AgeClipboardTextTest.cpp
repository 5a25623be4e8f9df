/*
 * Takes clipboard text through age encryption with a passphrase and back, and checks which
 * exception each refusal gives. Texts within the limit are made by AgeClipboardText itself;
 * Armored drives the encryptor directly, for payloads over the limit or with a NUL inside. CauseOf
 * turns a thrown AgeError into its cause, so that a test can compare causes.
 */
#include "clipboard/AgeClipboardText.h"

#include "age/AgeEncryptor.h"
#include "age/AgeError.h"
#include "age/ArmorReader.h"
#include "age/MemorySink.h"
#include "age/WrappedFileKey.h"
#include "clipboard/HexText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vellora {
namespace {

const Secret& Passphrase()
{
    static const Secret passphrase("合言葉 \xF0\x9F\x94\x91");
    return passphrase;
}

// An armored age text of any payload, without the clipboard's limit.
std::string Armored(const std::string& payload, const Secret& passphrase)
{
    MemorySink text;
    AgeEncryptor encryptor(text, WrappedFileKey::ForPassphrase(passphrase), AgeEncryptor::Form::Armored);
    encryptor.Write(std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
    // Finish has to come before the text is taken: age marks its last chunk as the final one, and
    // the armor needs its end line, neither of which can be written while more payload may follow.
    encryptor.Finish();
    return text.Text();
}

// An exception of another type passes through and fails the test. The value returned after
// ADD_FAILURE only completes the function: even where a test expects NotAgeFile, the failure is
// already recorded.
AgeErrorCause CauseOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AgeError& error) {
        return error.cause();
    }
    ADD_FAILURE() << "no AgeError";
    return AgeErrorCause::NotAgeFile;
}

class AgeClipboardRoundTrip : public testing::TestWithParam<std::string> { };

TEST_P(AgeClipboardRoundTrip, GivesBackTheTextFromAnArmoredAgeText)
{
    const std::string armored = AgeClipboardText::Encrypt(GetParam(), Passphrase());
    EXPECT_EQ(armored.rfind(ArmorReader::BeginLine, 0), 0u);
    EXPECT_TRUE(armored.ends_with(std::string(ArmorReader::EndLine) + "\n"));
    EXPECT_TRUE(AgeClipboardText::Recognises(armored));
    EXPECT_EQ(AgeClipboardText::Decrypt(armored, Passphrase()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, AgeClipboardRoundTrip,
    testing::Values(std::string(), std::string("a"), std::string("日本語 と \xF0\x9F\x94\x91 emoji\r\n"),
        std::string(MaxClipboardTextBytes, 'x')));

TEST(AgeClipboardText, RefusesWhatTheClipboardCannotTake)
{
    EXPECT_THROW(
        AgeClipboardText::Encrypt(std::string(MaxClipboardTextBytes + 1, 'x'), Passphrase()), ClipboardTextTooLong);
    EXPECT_EQ(CauseOf([] { AgeClipboardText::Encrypt("text", Secret()); }), AgeErrorCause::EmptyPassphrase);
    // Made elsewhere, a longer payload is refused as soon as it passes the limit.
    EXPECT_THROW(
        AgeClipboardText::Decrypt(Armored(std::string(MaxClipboardTextBytes + 1, 'x'), Passphrase()), Passphrase()),
        ClipboardTextTooLong);
}

TEST(AgeClipboardText, WrongPassphraseAndDamageAreAgeErrors)
{
    const std::string armored = AgeClipboardText::Encrypt("secret words", Passphrase());
    EXPECT_EQ(CauseOf([&] { AgeClipboardText::Decrypt(armored, Secret("other")); }), AgeErrorCause::WrongPassphrase);
    std::string cut = armored;
    // The text ends with the end line and one newline, so this position is the first character of
    // the end line. All the lines before it stay whole.
    cut.erase(cut.size() - ArmorReader::EndLine.size() - 1);
    EXPECT_EQ(CauseOf([&] { AgeClipboardText::Decrypt(cut, Passphrase()); }), AgeErrorCause::ArmorMalformed);
    EXPECT_EQ(CauseOf([] { AgeClipboardText::Decrypt("41 42 43", Passphrase()); }), AgeErrorCause::NotAgeFile);
}

TEST(AgeClipboardText, DecryptedTextEndsAtItsFirstNul)
{
    // The explicit length 5 keeps the NUL and "cd" in the payload; a plain literal would stop at
    // "ab" and prove nothing.
    EXPECT_EQ(AgeClipboardText::Decrypt(Armored(std::string("ab\0cd", 5), Passphrase()), Passphrase()), "ab");
}

TEST(AgeClipboardText, RecognisesOnlyTheArmor)
{
    const std::string begin(ArmorReader::BeginLine);
    EXPECT_TRUE(AgeClipboardText::Recognises(begin + "\nYWdl\n"));
    EXPECT_TRUE(AgeClipboardText::Recognises(" \r\n\t\n" + begin + "\n"));
    EXPECT_FALSE(AgeClipboardText::Recognises(""));
    EXPECT_FALSE(AgeClipboardText::Recognises("x" + begin));
    // The first 20 characters of the begin line are not enough; it has to be there in full.
    EXPECT_FALSE(AgeClipboardText::Recognises(begin.substr(0, 20)));
    EXPECT_FALSE(AgeClipboardText::Recognises("age-encryption.org/v1\n"));
    EXPECT_FALSE(AgeClipboardText::Recognises(EncodeHexText("-----BEGIN AGE")));
}

} // namespace
} // namespace vellora
