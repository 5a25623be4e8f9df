#include "tests/age/AgeTestSupport.h"

#include "age/X25519Identity.h"
#include "clipboard/AgeClipboardText.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vellora {
namespace {

using test::DecryptFromMemory;
using test::EncryptToMemory;

bool AgeInstalled()
{
    return std::system("command -v age >/dev/null 2>&1") == 0;
}

// Runs a shell command line whose words need no quoting beyond the single quotes given.
int RunShell(const std::string& command)
{
    return std::system((command + " </dev/null").c_str());
}

std::string Quoted(const std::string& word)
{
    return "'" + word + "'";
}

class AgeInterop : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override
    {
        if (!AgeInstalled()) {
            if (std::getenv("CI") != nullptr) {
                FAIL() << "age is not installed, and CI must run these tests";
            }
            GTEST_SKIP() << "age is not installed (apt install age): the interoperation tests are skipped";
        }
        plain = test::PatternBytes(GetParam(), static_cast<std::uint32_t>(GetParam()) + 3);
        test::WriteBytes(folder / "plain", plain);
        const std::string identityText = std::string(identity.Encode().View());
        test::WriteBytes(folder / "identity", std::vector<std::uint8_t>(identityText.begin(), identityText.end()));
        const std::string line = std::string(passphrase.View()) + "\n";
        test::WriteBytes(folder / "passphrase", std::vector<std::uint8_t>(line.begin(), line.end()));
    }

    // age run on a terminal of its own that types the passphrase at its prompts.
    std::string OnTerminal() const
    {
        return "python3 " + Quoted(VELLORA_AGE_ON_TERMINAL) + " " + Quoted(folder / "passphrase") + " age";
    }

    void ExpectAgeDecrypts(const std::vector<std::uint8_t>& file, const std::string& how)
    {
        test::WriteBytes(folder / "ours.age", file);
        // Made empty first: age makes no file for -o when nothing is decrypted, and on a terminal of
        // its own it must write to a file rather than to standard output.
        test::WriteBytes(folder / "out", {});
        ASSERT_EQ(RunShell(how + " -d -o " + Quoted(folder / "out") + " " + Quoted(folder / "ours.age")), 0);
        EXPECT_EQ(test::ReadBytes(folder / "out"), plain);
    }

    void ExpectWeDecrypt(const std::string& how, const DecryptionKeys& keys)
    {
        std::remove((folder / "theirs.age").c_str());
        ASSERT_EQ(RunShell(how + " -o " + Quoted(folder / "theirs.age") + " " + Quoted(folder / "plain")), 0);
        const test::Decrypted decrypted = DecryptFromMemory(test::ReadBytes(folder / "theirs.age"), keys);
        EXPECT_FALSE(decrypted.failure.has_value());
        EXPECT_EQ(decrypted.released, plain);
    }

    test::TemporaryFolder folder;
    std::vector<std::uint8_t> plain;
    const X25519Identity identity = X25519Identity::Generate();
    const Secret passphrase = Secret("ünïcode and spaces 合言葉");
};

TEST_P(AgeInterop, ToARecipientBothWays)
{
    const WrappedFileKey key = WrappedFileKey::ForRecipients(std::vector { identity.Recipient() });
    const std::string withIdentity = "age -i " + Quoted(folder / "identity");
    ExpectAgeDecrypts(EncryptToMemory(plain, key), withIdentity);
    ExpectAgeDecrypts(EncryptToMemory(plain, key, AgeEncryptor::Form::Armored), withIdentity);

    DecryptionKeys keys;
    keys.Add(X25519Identity::Parse(identity.Encode().View()));
    const std::string toRecipient = "age -r " + Quoted(identity.Recipient().Encode());
    ExpectWeDecrypt(toRecipient, keys);
    ExpectWeDecrypt(toRecipient + " -a", keys);
}

TEST_P(AgeInterop, WithAPassphraseBothWays)
{
    ExpectAgeDecrypts(EncryptToMemory(plain, WrappedFileKey::ForPassphrase(passphrase)), OnTerminal());

    DecryptionKeys keys;
    keys.SetPassphrase(passphrase.Clone());
    ExpectWeDecrypt(OnTerminal() + " -p -a", keys);
}

// The window's clipboard text: an armored age text that age opens, and age's own that we open.
class AgeClipboardInterop : public AgeInterop { };

TEST_P(AgeClipboardInterop, ArmoredTextWithAPassphraseBothWays)
{
    const std::string text(plain.begin(), plain.end());
    const std::string armored = AgeClipboardText::Encrypt(text, passphrase);
    ExpectAgeDecrypts(std::vector<std::uint8_t>(armored.begin(), armored.end()), OnTerminal());

    std::remove((folder / "theirs.age").c_str());
    ASSERT_EQ(
        RunShell(OnTerminal() + " -p -a -o " + Quoted(folder / "theirs.age") + " " + Quoted(folder / "plain")), 0);
    const std::vector<std::uint8_t> theirs = test::ReadBytes(folder / "theirs.age");
    const std::string decrypted = AgeClipboardText::Decrypt(std::string(theirs.begin(), theirs.end()), passphrase);
    // The clipboard's text ends at its first NUL.
    EXPECT_EQ(decrypted, text.substr(0, text.find('\0')));
}

// Empty, one byte, and the longest text the clipboard converts.
INSTANTIATE_TEST_SUITE_P(Sizes, AgeClipboardInterop, ::testing::Values(0, 1, 32768));

// Empty, one byte, around one chunk, and a few MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, AgeInterop, ::testing::Values(0, 1, 65535, 65536, 65537, 3 * 1024 * 1024 + 5));

} // namespace
} // namespace vellora
