/*
 * Checks how files of identities and of recipients are read: which lines count as keys, in what
 * order they come back, and what is reported when a file is refused. The good files are compared
 * with known keys, and each bad text is given to both parsers, which must fail alike.
 */
#include "age/AgeError.h"
#include "age/IdentityFile.h"
#include "age/RecipientsFile.h"

#include <gtest/gtest.h>

#include <string>

namespace vellora {
namespace {

const std::string FirstIdentity = "AGE-SECRET-KEY-1GFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPQ4EGAEX";
// The public half of FirstIdentity; the first test relies on the two being a pair.
const std::string FirstRecipient = "age1zvkyg2lqzraa2lnjvqej32nkuu0ues2s82hzrye869xeexvn73equnujwj";
const std::string SecondIdentity = "AGE-SECRET-KEY-1EGTZVFFV20835NWYV6270LXYVK2VKNX2MMDKWYKLMGR48UAWX40Q2P2LM0";

TEST(IdentityFile, ReadsWhatAgeKeygenWritesAndMore)
{
    // As age-keygen writes it, then a second key after a blank line, with CRLF line ends.
    const std::string text = "# created: 2026-12-20T17:00:00Z\n# public key: " + FirstRecipient + "\n" + FirstIdentity
        + "\n\r\n  \n# another\r\n" + SecondIdentity + "\r\n";
    // Comments, empty lines and a line of spaces are skipped, and the carriage return must not
    // become part of the second key.
    const std::vector<X25519Identity> identities = IdentityFile::Parse(Secret(text));
    ASSERT_EQ(identities.size(), 2U);
    EXPECT_EQ(identities[0].Recipient().Encode(), FirstRecipient);
    EXPECT_EQ(identities[1].Encode().View(), SecondIdentity);
}

TEST(RecipientsFile, ReadsOneKeyALineWithComments)
{
    const std::string second = X25519Identity::Parse(SecondIdentity).Recipient().Encode();
    // The last key has no line end after it and must still be read.
    const std::vector<X25519Recipient> recipients
        = RecipientsFile::Parse("# the team\n" + FirstRecipient + "\n\n" + second);
    ASSERT_EQ(recipients.size(), 2U);
    EXPECT_EQ(recipients[0].Encode(), FirstRecipient);
    EXPECT_EQ(recipients[1].Encode(), second);
}

struct BadKeyFile {
    const char* name;
    std::string text;
    // The line reported; empty for a file without a key.
    std::string line;
};

class BadKeyFiles : public ::testing::TestWithParam<BadKeyFile> { };

TEST_P(BadKeyFiles, NameTheLineOrSayThereIsNoKey)
{
    // One expected line serves both parsers, so they must count lines in the same way.
    for (const bool identities : { true, false }) {
        try {
            if (identities) {
                IdentityFile::Parse(Secret(GetParam().text));
            } else {
                RecipientsFile::Parse(GetParam().text);
            }
            FAIL() << "accepted";
        } catch (const AgeError& error) {
            EXPECT_EQ(error.cause(), AgeErrorCause::InvalidKey);
            // The detail is the line's number as text, counted from 1 with comments and blank
            // lines included: in Garbage the bad line is the third.
            EXPECT_EQ(error.detail(), GetParam().line);
            // An identity file's lines are secrets: none of them shows in the error.
            EXPECT_EQ(std::string(error.what()).find("GFPYYSJZ"), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadKeyFiles,
    ::testing::Values(BadKeyFile { "Empty", "", "" }, BadKeyFile { "OnlyComments", "# one\n\n# two\n", "" },
        BadKeyFile { "PluginKey", "# a hardware key\nAGE-PLUGIN-YUBIKEY-1QYQSZQGPQYQSZQGPQYQSZ\n", "2" },
        BadKeyFile { "Garbage", "# ok\n\nnot a key\n", "3" }),
    [](const ::testing::TestParamInfo<BadKeyFile>& test) { return test.param.name; });

} // namespace
} // namespace vellora
