/*
 * Tests age encryption and decryption end to end in memory. Plain bytes become a file through
 * EncryptToMemory and a WrappedFileKey, and come back through DecryptFromMemory and a
 * DecryptionKeys set, which reports both the bytes released and the cause of a failure. The key
 * tests pair files with keys that do not fit, and the damage tests alter a finished file at
 * offsets counted from the end of its header. Reading a header and recognising the two forms are
 * also tested on their own.
 */
#include "tests/age/AgeTestSupport.h"

#include "age/AgeHeader.h"
#include "age/MemorySource.h"
#include "age/StreamChunk.h"
#include "age/X25519Identity.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vellora {
namespace {

using test::DecryptFromMemory;
using test::EncryptToMemory;

// Low enough for tests; the default is checked on its own.
constexpr int QuickWorkFactor = 4;

struct RoundTrip {
    std::size_t size;
    AgeEncryptor::Form form;
};

class AgeRoundTrip : public ::testing::TestWithParam<RoundTrip> { };

TEST_P(AgeRoundTrip, ToRecipientsAndWithAPassphrase)
{
    const std::vector<std::uint8_t> plain = test::PatternBytes(GetParam().size);
    const X25519Identity first = X25519Identity::Generate();
    const X25519Identity second = X25519Identity::Generate();
    const std::vector<X25519Recipient> recipients { first.Recipient(), second.Recipient() };
    // Pieces of 7777 bytes do not divide the chunk size, so the encryptor has to join them across
    // chunk boundaries; the passphrase file below takes the default piece size of 10000.
    const std::vector<std::uint8_t> file
        = EncryptToMemory(plain, WrappedFileKey::ForRecipients(recipients), GetParam().form, 7777);
    // Either recipient must be able to open the file alone, so each round starts with a new key
    // set holding one identity.
    for (const X25519Identity* identity : { &first, &second }) {
        DecryptionKeys keys;
        keys.Add(X25519Identity::Parse(identity->Encode().View()));
        const test::Decrypted decrypted = DecryptFromMemory(file, keys);
        EXPECT_FALSE(decrypted.failure.has_value());
        EXPECT_EQ(decrypted.released, plain);
    }

    const Secret passphrase("correct horse battery staple");
    const std::vector<std::uint8_t> passphraseFile
        = EncryptToMemory(plain, WrappedFileKey::ForPassphrase(passphrase, QuickWorkFactor), GetParam().form);
    DecryptionKeys keys;
    keys.SetPassphrase(passphrase.Clone());
    const test::Decrypted decrypted = DecryptFromMemory(passphraseFile, keys);
    EXPECT_FALSE(decrypted.failure.has_value());
    EXPECT_EQ(decrypted.released, plain);

    // Encoding is asked of a decryptor that has only been constructed, so it must be known before
    // WriteTo is called.
    MemorySource source(passphraseFile);
    EXPECT_EQ(AgeDecryptor(source, keys).Encoding(),
        GetParam().form == AgeEncryptor::Form::Armored ? AgeEncoding::Armored : AgeEncoding::Binary);
}

// Around the chunk size, where the last chunk is full, and several chunks.
INSTANTIATE_TEST_SUITE_P(Sizes, AgeRoundTrip,
    ::testing::Values(RoundTrip { 0, AgeEncryptor::Form::Binary }, RoundTrip { 1, AgeEncryptor::Form::Binary },
        RoundTrip { 65535, AgeEncryptor::Form::Binary }, RoundTrip { 65536, AgeEncryptor::Form::Binary },
        RoundTrip { 65537, AgeEncryptor::Form::Binary }, RoundTrip { 3 * 65536 + 7, AgeEncryptor::Form::Binary },
        RoundTrip { 0, AgeEncryptor::Form::Armored }, RoundTrip { 47, AgeEncryptor::Form::Armored },
        RoundTrip { 65536, AgeEncryptor::Form::Armored }, RoundTrip { 65537, AgeEncryptor::Form::Armored }));

// Pairs files with keys that cannot open them. A missing kind of key and a wrong key of the right
// kind are different causes: the recipient file gives IdentityNeeded for an empty set, but
// NoMatchingIdentity for a stranger's identity.
TEST(AgeKeys, EachCauseOfAFileThatDoesNotOpen)
{
    const std::vector<std::uint8_t> plain = test::PatternBytes(100);
    const X25519Identity identity = X25519Identity::Generate();
    const std::vector<std::uint8_t> keyFile
        = EncryptToMemory(plain, WrappedFileKey::ForRecipients(std::vector { identity.Recipient() }));
    const Secret passphrase("secret");
    const std::vector<std::uint8_t> passphraseFile
        = EncryptToMemory(plain, WrappedFileKey::ForPassphrase(passphrase, QuickWorkFactor));

    DecryptionKeys none;
    DecryptionKeys otherIdentity;
    otherIdentity.Add(X25519Identity::Generate());
    DecryptionKeys wrongPassphrase;
    wrongPassphrase.SetPassphrase(Secret("Secret"));

    EXPECT_EQ(DecryptFromMemory(keyFile, none).failure, AgeErrorCause::IdentityNeeded);
    EXPECT_EQ(DecryptFromMemory(keyFile, otherIdentity).failure, AgeErrorCause::NoMatchingIdentity);
    // A passphrase does not help with a recipient file, so the cause is the same as with no keys
    // at all.
    EXPECT_EQ(DecryptFromMemory(keyFile, wrongPassphrase).failure, AgeErrorCause::IdentityNeeded);
    EXPECT_EQ(DecryptFromMemory(passphraseFile, otherIdentity).failure, AgeErrorCause::PassphraseNeeded);
    EXPECT_EQ(DecryptFromMemory(passphraseFile, wrongPassphrase).failure, AgeErrorCause::WrongPassphrase);
    EXPECT_EQ(DecryptFromMemory(test::PatternBytes(100), none).failure, AgeErrorCause::NotAgeFile);
    EXPECT_THROW(WrappedFileKey::ForPassphrase(Secret()), AgeError);
}

TEST(AgeKeys, PassphraseFilesAreWrittenWithWorkFactor18)
{
    const Secret passphrase("a passphrase");
    // No work factor is passed, so this takes the default. The factor is a power of two: 18 makes
    // scrypt's cost 2^18, against 2^4 for QuickWorkFactor.
    const std::string header = WrappedFileKey::ForPassphrase(passphrase).Header();
    MemorySource source(header);
    BufferedSource buffered(source);
    const AgeHeader parsed = AgeHeader::Read(buffered);
    ASSERT_EQ(parsed.Stanzas().size(), 1U);
    EXPECT_EQ(parsed.Stanzas()[0].arguments.size(), 3U);
    EXPECT_EQ(parsed.Stanzas()[0].arguments.back(), "18");
}

TEST(AgeKeys, AWorkFactorAbove22IsRefusedBeforeAnyWork)
{
    const Secret fileKey = Secret::OfSize(16);
    // 23 is the first value above the limit, and 4294967296 is 2^32, which would become 0 if it
    // were cut to 32 bits and so slip under the limit.
    for (const char* workFactor : { "23", "99", "4294967296" }) {
        // The body is 32 equal bytes rather than a wrapped key, so the expected cause can only
        // come from a check made ahead of the unwrapping.
        const Stanza stanza { { "scrypt", "rF0/NwblUHHTpgQgRpe5CQ", workFactor }, std::vector<std::uint8_t>(32, 1) };
        const std::string file = AgeHeader::Write({ stanza }, fileKey) + std::string(40, 'x');
        DecryptionKeys keys;
        keys.SetPassphrase(Secret("password"));
        const std::vector<std::uint8_t> bytes(file.begin(), file.end());
        EXPECT_EQ(DecryptFromMemory(bytes, keys).failure, AgeErrorCause::WorkFactorTooHigh) << workFactor;
    }
}

TEST(AgeKeys, OneKeySetOpensFilesSharingAWrappedKey)
{
    const Secret passphrase("shared");
    const WrappedFileKey key = WrappedFileKey::ForPassphrase(passphrase, QuickWorkFactor);
    DecryptionKeys keys;
    keys.SetPassphrase(passphrase.Clone());
    // 10 bytes fill part of one chunk, while 70000 take a full one and 4464 bytes of a second.
    for (std::size_t size : { 10U, 70000U }) {
        const std::vector<std::uint8_t> plain = test::PatternBytes(size, static_cast<std::uint32_t>(size));
        const std::vector<std::uint8_t> file = EncryptToMemory(plain, key);
        EXPECT_EQ(DecryptFromMemory(file, keys).released, plain);
    }
}

// A file of three full chunks and a short one, changed in one way each: nothing from the change
// on is handed out, and what came before it is handed out unchanged.
struct Damage {
    const char* name;
    // Changes the file, given where its payload (the nonce) starts.
    void (*change)(std::vector<std::uint8_t>& file, std::size_t payload);
    // Full chunks of plain text expected before the failure. It is at most 3 here, as the short
    // fourth chunk is itself altered in those cases.
    std::size_t releasedChunks;
    AgeErrorCause cause;
};

// Always changes the character, A to B and the rest to A, and stays within the base64 alphabet, so
// the header still parses and the failure does not come from its syntax.
void OtherCharacter(std::uint8_t& character)
{
    character = character == 'A' ? 'B' : 'A';
}

// A binary file is the header, the nonce and then the sealed chunks, so chunk n, counted from 0,
// starts at payload + Nonce + n * Sealed. The last tag byte of the second chunk is thus at payload
// + Nonce + 2 * Sealed - 1.
constexpr std::size_t Sealed = StreamChunk::SealedSize;
constexpr std::size_t Nonce = StreamChunk::PayloadNonceSize;

class AgeDamage : public ::testing::TestWithParam<Damage> { };

TEST_P(AgeDamage, ReleasesOnlyWhatCameBeforeIt)
{
    const std::vector<std::uint8_t> plain = test::PatternBytes(3 * StreamChunk::PlainSize + 1000);
    const X25519Identity identity = X25519Identity::Generate();
    const WrappedFileKey key = WrappedFileKey::ForRecipients(std::vector { identity.Recipient() });
    // The form is binary by default, which makes the header's length the offset of the payload;
    // armor would shift every offset used by the changes.
    std::vector<std::uint8_t> file = EncryptToMemory(plain, key);
    GetParam().change(file, key.Header().size());
    DecryptionKeys keys;
    keys.Add(X25519Identity::Parse(identity.Encode().View()));

    const test::Decrypted decrypted = DecryptFromMemory(file, keys);
    EXPECT_EQ(decrypted.failure, GetParam().cause);
    const std::size_t released = std::min(plain.size(), GetParam().releasedChunks * StreamChunk::PlainSize);
    EXPECT_EQ(decrypted.released,
        std::vector<std::uint8_t>(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(released)));
}

// The header ends in a body line of 43 characters, then "--- " and a MAC of 43, each with its line
// end: 43 + 1 + 4 + 43 + 1 = 92. So payload - 92 is the body's first character, and payload - 10
// falls inside the MAC, clear of its last character, which carries unused bits. A cut between
// chunks leaves whole chunks that open and is reported as Truncated, while a cut inside one leaves
// a piece that fails authentication.
INSTANTIATE_TEST_SUITE_P(Changes, AgeDamage,
    ::testing::Values(
        // The body's first character and one of the MAC's, each another base64 character.
        Damage { "StanzaBody", [](auto& file, std::size_t payload) { OtherCharacter(file[payload - 92]); }, 0,
            AgeErrorCause::NoMatchingIdentity },
        Damage { "HeaderMac", [](auto& file, std::size_t payload) { OtherCharacter(file[payload - 10]); }, 0,
            AgeErrorCause::AuthenticationFailed },
        Damage { "PayloadNonce", [](auto& file, std::size_t payload) { file[payload + 3] ^= 0x80; }, 0,
            AgeErrorCause::AuthenticationFailed },
        Damage { "FirstChunk", [](auto& file, std::size_t payload) { file[payload + Nonce + 5] ^= 1; }, 0,
            AgeErrorCause::AuthenticationFailed },
        Damage { "SecondChunkTag", [](auto& file, std::size_t payload) { file[payload + Nonce + 2 * Sealed - 1] ^= 1; },
            1, AgeErrorCause::AuthenticationFailed },
        Damage { "LastChunk", [](auto& file, std::size_t) { file[file.size() - 100] ^= 1; }, 3,
            AgeErrorCause::AuthenticationFailed },
        Damage { "CutInsideAChunk",
            [](auto& file, std::size_t payload) { file.resize(payload + Nonce + Sealed + 500); }, 1,
            AgeErrorCause::AuthenticationFailed },
        Damage { "CutAfterAChunk", [](auto& file, std::size_t payload) { file.resize(payload + Nonce + 2 * Sealed); },
            2, AgeErrorCause::Truncated },
        Damage { "CutInsideTheNonce", [](auto& file, std::size_t payload) { file.resize(payload + 10); }, 0,
            AgeErrorCause::Truncated },
        Damage {
            "LastByteCut", [](auto& file, std::size_t) { file.pop_back(); }, 3, AgeErrorCause::AuthenticationFailed },
        Damage { "ByteAppended", [](auto& file, std::size_t) { file.push_back(0); }, 3,
            AgeErrorCause::AuthenticationFailed },
        Damage { "ChunksSwapped",
            [](auto& file, std::size_t payload) {
                // Both chunks stay intact but change places. Each was sealed for its own position,
                // so the one now at position 0 fails and nothing is released.
                const auto first = file.begin() + static_cast<std::ptrdiff_t>(payload + Nonce);
                std::swap_ranges(first, first + Sealed, first + Sealed);
            },
            0, AgeErrorCause::AuthenticationFailed }),
    [](const ::testing::TestParamInfo<Damage>& test) { return test.param.name; });

TEST(AgeDamage, AFinalChunkFollowedByMoreIsTrailingData)
{
    // A file whose payload ends in a full chunk, with another file's last chunk after it.
    const std::vector<std::uint8_t> plain = test::PatternBytes(StreamChunk::PlainSize);
    const X25519Identity identity = X25519Identity::Generate();
    std::vector<std::uint8_t> file
        = EncryptToMemory(plain, WrappedFileKey::ForRecipients(std::vector { identity.Recipient() }));
    // The only chunk is full and sealed as the last one, so the 20 bytes after it are what makes
    // the file wrong. The chunk itself is authentic, which is why the whole plain text is still
    // released.
    file.insert(file.end(), 20, 0x55);
    DecryptionKeys keys;
    keys.Add(X25519Identity::Parse(identity.Encode().View()));
    const test::Decrypted decrypted = DecryptFromMemory(file, keys);
    EXPECT_EQ(decrypted.failure, AgeErrorCause::TrailingData);
    EXPECT_EQ(decrypted.released, plain);
}

TEST(AgeHeader, StanzasWrittenAreReadBackWithTheirMac)
{
    const Secret fileKey("0123456789abcdef");
    // Bodies that end short of a line, exactly on one (an empty last line) and over two lines.
    std::vector<Stanza> stanzas;
    // Bodies are base64 in lines of 64 characters, 48 bytes each. 47 bytes give one line of 63, 48
    // and 96 give full lines followed by an empty one, and 100 give two full lines and one of 6.
    for (std::size_t size : { 0U, 1U, 47U, 48U, 96U, 100U }) {
        stanzas.push_back({ { "example.org/type", std::to_string(size), "x" }, test::PatternBytes(size) });
    }
    const std::string text = AgeHeader::Write(stanzas, fileKey);
    MemorySource source(text);
    BufferedSource buffered(source);
    const AgeHeader header = AgeHeader::Read(buffered);
    ASSERT_EQ(header.Stanzas().size(), stanzas.size());
    for (std::size_t i = 0; i < stanzas.size(); ++i) {
        EXPECT_EQ(header.Stanzas()[i].arguments, stanzas[i].arguments);
        EXPECT_EQ(header.Stanzas()[i].body, stanzas[i].body);
    }
    EXPECT_TRUE(header.MacMatches(fileKey));
    EXPECT_FALSE(header.MacMatches(Secret("0123456789abcdeF")));
    // The text holds nothing but the header, so the reader must have consumed it to the last byte.
    EXPECT_TRUE(buffered.Peek(1).empty());
}

// Recognition goes by the opening bytes and does not promise that the file can be decrypted: a v2
// line still counts as binary age. White space, CR LF included, may come before the armor's first
// line, while a marker cut short is not enough for either form.
TEST(AgeDecryptor, RecognisesTheTwoFormsByTheirFirstBytes)
{
    const auto recognise = [](std::string_view text) {
        return AgeDecryptor::Recognise({ reinterpret_cast<const std::uint8_t*>(text.data()), text.size() });
    };
    EXPECT_EQ(recognise("age-encryption.org/v1\n-> X25519"), AgeEncoding::Binary);
    EXPECT_EQ(recognise("age-encryption.org/v2\n"), AgeEncoding::Binary);
    EXPECT_EQ(recognise("-----BEGIN AGE ENCRYPTED FILE-----\n"), AgeEncoding::Armored);
    EXPECT_EQ(recognise(" \r\n\t-----BEGIN AGE ENCRYPTED FILE-----\r\n"), AgeEncoding::Armored);
    EXPECT_EQ(recognise("-----BEGIN AGE ENCRYPTED"), AgeEncoding::NotAge);
    EXPECT_EQ(recognise("age-encryption.org"), AgeEncoding::NotAge);
    EXPECT_EQ(recognise("VLX\x01\x02"), AgeEncoding::NotAge);
    EXPECT_EQ(recognise(""), AgeEncoding::NotAge);
}

} // namespace
} // namespace vellora
