/*
 * Checks how Bech32 text, and the X25519 keys written in it, are read, written and refused. Fixed
 * strings go through decoding and back through encoding, while ChecksummedString builds strings
 * whose checksum holds but whose data words break the padding rules, so that a refusal points at
 * the words and not at the checksum. The key tests parse identities and recipients, compare what
 * they encode to, and match the cause of a refusal with the expected one. Bech32::Decode reports a
 * refusal as an empty optional, whereas parsing a key throws AgeError.
 */
#include "age/Bech32.h"
#include "age/AgeError.h"
#include "age/X25519Identity.h"
#include "age/X25519Recipient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellora {
namespace {

// The general rule's length limit, which BIP-173's strings are checked against.
constexpr std::size_t Bip173Limit = 90;

class Bip173Valid : public ::testing::TestWithParam<std::string> { };

// Encoding the decoded parts must give the input again in lowercase, so A12UEL5L and a12uel5l both
// come back as a12uel5l.
TEST_P(Bip173Valid, DecodesAndEncodesBackInLowercase)
{
    const std::optional<Bech32::Decoded> decoded = Bech32::Decode(GetParam(), Bip173Limit);
    ASSERT_TRUE(decoded.has_value());
    std::string lower = GetParam();
    for (char& c : lower) {
        // std::tolower is undefined for negative values, which a plain char may hold, hence the
        // cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(Bech32::Encode(decoded->humanPart, decoded->data.Bytes()).View(), lower);
}

// BIP-173's valid strings.
INSTANTIATE_TEST_SUITE_P(Bip173, Bip173Valid,
    ::testing::Values("A12UEL5L", "a12uel5l",
        "an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1tt5tgs",
        "abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw",
        "11qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqc8247j",
        "split1checkupstagehandshakeupstreamerranterredcaperred2y9e3w", "?1ezyfcl"));

class Bip173Invalid : public ::testing::TestWithParam<std::string> { };

TEST_P(Bip173Invalid, IsRefused)
{
    // A refusal is an empty result, not an exception; which rule the string breaks is not told
    // apart here.
    EXPECT_FALSE(Bech32::Decode(GetParam(), Bip173Limit).has_value());
}

// BIP-173's invalid strings, and a string of mixed case.
INSTANTIATE_TEST_SUITE_P(Bip173, Bip173Invalid,
    ::testing::Values(std::string("\x20") + "1nwldj5", std::string("\x7f") + "1axkwrx", std::string("\x80") + "1eym55h",
        "an84characterslonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1569pvx", "pzry9x0s0muk",
        "1pzry9x0s0muk", "x1b4n0q5v", "li1dgmt3", std::string("de1lg7wt") + "\xff", "A1G7SGD8", "10a06t8", "1qzzfhee",
        "A12uEL5L"));

TEST(Bech32, AgeKeysHaveNoLengthLimit)
{
    // 1184 bytes are 9472 bits, which take 1895 words of 5 bits; with the human part, the
    // separator and six checksum characters the string is 1908 long.
    const std::vector<std::uint8_t> longKey(1184, 0xA5);
    const Secret encoded = Bech32::Encode("age1pq", longKey);
    const std::optional<Bech32::Decoded> decoded = Bech32::Decode(encoded.View());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->humanPart, "age1pq");
    EXPECT_TRUE(decoded->data == Secret(longKey));
    // The same string is refused once the limit is given, so the length alone makes the
    // difference.
    EXPECT_FALSE(Bech32::Decode(encoded.View(), Bip173Limit).has_value());
}

// The string of 5-bit words with a valid checksum, made here independently of the decoder, so
// that words no encoder writes can be tried.
std::string ChecksummedString(const std::string& humanPart, std::vector<std::uint8_t> words)
{
    // The Bech32 checksum as a remainder kept in 30 bits. Each step shifts the top five bits out,
    // takes in one 5-bit value, and folds in one generator constant for each bit that was set
    // among the five.
    const auto polyMod = [](const std::vector<std::uint8_t>& values) {
        std::uint32_t check = 1;
        for (const std::uint8_t value : values) {
            const std::uint32_t top = check >> 25;
            // The shift binds tighter than the exclusive or. The mask drops the five bits saved in
            // top, so the result stays within 30 bits.
            check = (check & 0x1ffffff) << 5 ^ value;
            const std::uint32_t generator[] = { 0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3 };
            for (int i = 0; i < 5; ++i) {
                check ^= (top >> i & 1) != 0 ? generator[i] : 0;
            }
        }
        return check;
    };
    // The checksum also covers the human part, spread out as the high bits of its characters, a
    // zero, then their low five bits. For "a", which is 97, that gives 3, 0, 1.
    std::vector<std::uint8_t> input;
    for (const char c : humanPart) {
        input.push_back(static_cast<std::uint8_t>(c >> 5));
    }
    input.push_back(0);
    for (const char c : humanPart) {
        input.push_back(static_cast<std::uint8_t>(c & 31));
    }
    input.insert(input.end(), words.begin(), words.end());
    // Six zero words stand where the checksum will go, so that the remainder can be written there
    // afterwards.
    input.insert(input.end(), 6, 0);
    // The final 1 is the constant of Bech32; Bech32m differs from it in this constant.
    const std::uint32_t checksum = polyMod(input) ^ 1;
    for (int i = 0; i < 6; ++i) {
        // The most significant word goes first: the shifts run 25, 20, 15, 10, 5, 0.
        words.push_back(static_cast<std::uint8_t>(checksum >> (5 * (5 - i)) & 31));
    }
    std::string text = humanPart + "1";
    for (const std::uint8_t word : words) {
        // A word is an index into the alphabet of 32 characters, so callers must pass words below
        // 32.
        text += "qpzry9x8gf2tvdw0s3jn54khce6mua7l"[word];
    }
    return text;
}

// Two bytes take four words with four bits to spare: only zero bits give a key one spelling.
TEST(Bech32, SpareBitsMustBeZeroAndFewerThanAWord)
{
    // 31, 31, 31, 16 is sixteen one bits followed by four zeros: the bytes FF FF and clean
    // padding.
    const std::optional<Bech32::Decoded> zero = Bech32::Decode(ChecksummedString("a", { 31, 31, 31, 16 }));
    ASSERT_TRUE(zero.has_value());
    EXPECT_TRUE(zero->data == Secret(std::vector<std::uint8_t> { 0xFF, 0xFF }));
    // 17 sets the last spare bit. The checksum is still right, so the padding must be what is
    // refused.
    EXPECT_FALSE(Bech32::Decode(ChecksummedString("a", { 31, 31, 31, 17 })).has_value());
    // One byte in three words leaves seven spare bits, more than a word: one word says nothing.
    EXPECT_TRUE(Bech32::Decode(ChecksummedString("a", { 31, 28 })).has_value());
    // The added word is zero, so here the number of spare bits is at fault and not their value.
    EXPECT_FALSE(Bech32::Decode(ChecksummedString("a", { 31, 28, 0 })).has_value());
}

// The pair that the age format's own text shows, and a vector's identity.
TEST(X25519Keys, ParseAndEncodeTheFormatsExamples)
{
    const std::string identityText = "AGE-SECRET-KEY-1GFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPQ4EGAEX";
    const X25519Identity identity = X25519Identity::Parse(identityText);
    EXPECT_EQ(identity.Encode().View(), identityText);
    EXPECT_EQ(identity.Recipient().Encode(), "age1zvkyg2lqzraa2lnjvqej32nkuu0ues2s82hzrye869xeexvn73equnujwj");
    EXPECT_EQ(
        X25519Recipient::Parse("age1zvkyg2lqzraa2lnjvqej32nkuu0ues2s82hzrye869xeexvn73equnujwj"), identity.Recipient());

    // An identity may be given in lowercase, but it is written back in uppercase.
    const std::string lower = "age-secret-key-1egtzvffv20835nwyv6270lxyvk2vknx2mmdkwyklmgr48uawx40q2p2lm0";
    EXPECT_EQ(X25519Identity::Parse(lower).Encode().View(),
        "AGE-SECRET-KEY-1EGTZVFFV20835NWYV6270LXYVK2VKNX2MMDKWYKLMGR48UAWX40Q2P2LM0");
}

TEST(X25519Keys, AGeneratedIdentityReadsBackAsItself)
{
    // The key differs from run to run, so it is compared with its own parsed text and not with a
    // fixed string.
    const X25519Identity identity = X25519Identity::Generate();
    const X25519Identity again = X25519Identity::Parse(identity.Encode().View());
    EXPECT_EQ(again.Recipient(), identity.Recipient());
    EXPECT_EQ(X25519Recipient::Parse(identity.Recipient().Encode()), identity.Recipient());
}

struct KeyRefusal {
    // Becomes the end of the test's name, so it must be unique in the suite and made of letters
    // and digits.
    const char* name;
    std::string text;
    AgeErrorCause cause;
};

class KeyRefused : public ::testing::TestWithParam<KeyRefusal> { };

TEST_P(KeyRefused, WithItsCause)
{
    const KeyRefusal& test = GetParam();
    try {
        X25519Recipient::Parse(test.text);
        // FAIL returns from the test, so a key that is accepted never reaches the check of the
        // cause.
        FAIL() << "accepted";
    } catch (const AgeError& error) {
        EXPECT_EQ(error.cause(), test.cause);
    }
}

// The first two are well-formed strings whose human parts name other recipient types, hence the
// different cause. ShortKey is one byte short of 32, and BadChecksum changes just the last
// character of a valid recipient.
INSTANTIATE_TEST_SUITE_P(Recipients, KeyRefused,
    ::testing::Values(
        KeyRefusal { "PostQuantum", std::string(Bech32::Encode("age1pq", std::vector<std::uint8_t>(1216, 1)).View()),
            AgeErrorCause::UnsupportedRecipientType },
        KeyRefusal { "Tagged", std::string(Bech32::Encode("age1tag", std::vector<std::uint8_t>(33, 2)).View()),
            AgeErrorCause::UnsupportedRecipientType },
        KeyRefusal { "ShortKey", std::string(Bech32::Encode("age", std::vector<std::uint8_t>(31, 3)).View()),
            AgeErrorCause::InvalidKey },
        KeyRefusal { "OtherPart", std::string(Bech32::Encode("bc", std::vector<std::uint8_t>(32, 4)).View()),
            AgeErrorCause::InvalidKey },
        KeyRefusal { "BadChecksum", "age1zvkyg2lqzraa2lnjvqej32nkuu0ues2s82hzrye869xeexvn73equnujwq",
            AgeErrorCause::InvalidKey },
        KeyRefusal { "SshKey", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIHsKLqeplhpW", AgeErrorCause::InvalidKey },
        KeyRefusal { "AnIdentity", "AGE-SECRET-KEY-1GFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPQ4EGAEX",
            AgeErrorCause::InvalidKey }),
    [](const ::testing::TestParamInfo<KeyRefusal>& test) { return test.param.name; });

TEST(X25519Keys, APostQuantumIdentityIsUnsupported)
{
    // The human part is 18 characters long, which the substr(18) below relies on: what is left is
    // the separator and the encoded key.
    const std::string text(Bech32::Encode("age-secret-key-pq-", std::vector<std::uint8_t>(32, 7)).View());
    try {
        X25519Identity::Parse(text);
        FAIL() << "accepted";
    } catch (const AgeError& error) {
        EXPECT_EQ(error.cause(), AgeErrorCause::UnsupportedRecipientType);
        // The key itself never shows in what is reported.
        EXPECT_EQ(std::string(error.what()).find(text.substr(18)), std::string::npos);
    }
}

} // namespace
} // namespace vellora
