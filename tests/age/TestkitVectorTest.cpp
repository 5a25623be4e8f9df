/*
 * Runs the age decryptor over a directory of test vectors and judges each result. ReadVector
 * splits a vector into its header and the age file, and Judge decrypts that file with the vector's
 * keys, then weighs the failure cause and the bytes released against what the header expects. Each
 * vector is a test of its own, and a last test judges them all again to print totals. A key type
 * that is not supported gets a verdict of its own, so that it counts neither as correct behaviour
 * nor as a fault.
 */
#include "age/AgeDecryptor.h"
#include "age/AgeError.h"
#include "age/MemorySink.h"
#include "age/MemorySource.h"
#include "age/X25519Identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sodium.h>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace vellora {
namespace {

std::string HexOf(std::span<const std::uint8_t> bytes)
{
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        constexpr std::string_view Digits = "0123456789abcdef";
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

// Unpacks a whole zlib stream through a 64 KiB buffer, appending what each round yields. Input
// that is cut short or damaged ends the loop with another status than Z_STREAM_END, which fails
// the check after it.
std::vector<std::uint8_t> Inflate(const std::string& compressed)
{
    z_stream stream {};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    // zlib's input pointer is not const by default, though inflate does not write through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 1 << 16> buffer {};
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = buffer.data();
        stream.avail_out = buffer.size();
        status = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left over, so the bytes written end that far before the buffer's
        // end.
        out.insert(out.end(), buffer.begin(), buffer.end() - stream.avail_out);
    }
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&stream);
    return out;
}

// One vector: its header keys, then the file, inflated when it is kept compressed.
struct Vector {
    std::string name;
    std::string expect;
    // The SHA-256 in hex of the bytes that should be released, also for a file that fails part
    // way. Without it nothing may be released.
    std::optional<std::string> payloadHash;
    std::vector<std::string> identities;
    std::vector<std::string> passphrases;
    std::vector<std::uint8_t> file;
};

// Names the vector in a failure, not its bytes.
void PrintTo(const Vector& vector, std::ostream* out)
{
    *out << vector.name;
}

// The header is lines of "key: value" closed by an empty line, and everything after that is the
// age file. Each header line needs its ": " and the empty line must be there. Keys that are not
// listed below are passed over.
Vector ReadVector(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they are, since the age file's exact bytes matter.
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Vector vector { path.filename().string(), {}, {}, {}, {}, {} };
    std::size_t at = 0;
    bool compressed = false;
    while (true) {
        const std::size_t end = content.find('\n', at);
        const std::string line = content.substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            break;
        }
        const std::size_t colon = line.find(": ");
        const std::string key = line.substr(0, colon);
        // Skips the colon and the space: in "expect: success" the colon is at 6 and the value
        // starts at 8.
        const std::string value = line.substr(colon + 2);
        if (key == "expect") {
            vector.expect = value;
        } else if (key == "payload") {
            vector.payloadHash = value;
        } else if (key == "identity") {
            vector.identities.push_back(value);
        } else if (key == "passphrase") {
            vector.passphrases.push_back(value);
        } else if (key == "compressed") {
            compressed = value == "zlib";
        }
    }
    // The position now stands just after the empty line, at the file's first byte.
    const std::string file = content.substr(at);
    vector.file = compressed ? Inflate(file) : std::vector<std::uint8_t>(file.begin(), file.end());
    return vector;
}

std::vector<Vector> AllVectors()
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(VELLORA_TESTKIT_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !name.ends_with(".md") && !name.starts_with(".")) {
            paths.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting gives the tests and the printed list the same order
    // on each run.
    std::sort(paths.begin(), paths.end());
    std::vector<Vector> vectors;
    for (const auto& path : paths) {
        vectors.push_back(ReadVector(path));
    }
    return vectors;
}

// The order matters: the counting test uses these values as indexes into its array.
enum class Verdict { Behaves, Misbehaves, RefusedAsUnsupported };

struct Outcome {
    Verdict verdict;
    std::string explanation;
};

// The causes that each kind of expected failure may be reported with.
const std::set<AgeErrorCause>& CausesFor(const std::string& expect)
{
    // Returned for an expectation not named below, so that no cause can match it.
    static const std::set<AgeErrorCause> none;
    // The payload's nonce is read with the header: a file cut inside it is a header failure.
    static const std::set<AgeErrorCause> header { AgeErrorCause::HeaderMalformed, AgeErrorCause::UnsupportedVersion,
        AgeErrorCause::WorkFactorTooHigh, AgeErrorCause::NotAgeFile, AgeErrorCause::Truncated };
    static const std::set<AgeErrorCause> hmac { AgeErrorCause::AuthenticationFailed };
    static const std::set<AgeErrorCause> noMatch { AgeErrorCause::NoMatchingIdentity, AgeErrorCause::WrongPassphrase };
    static const std::set<AgeErrorCause> payload { AgeErrorCause::AuthenticationFailed, AgeErrorCause::Truncated,
        AgeErrorCause::TrailingData, AgeErrorCause::PayloadMalformed };
    // Text that starts with neither the binary header nor the BEGIN line is no age file at all.
    static const std::set<AgeErrorCause> armor { AgeErrorCause::ArmorMalformed, AgeErrorCause::NotAgeFile };
    if (expect == "header failure") {
        return header;
    }
    if (expect == "HMAC failure") {
        return hmac;
    }
    if (expect == "no match") {
        return noMatch;
    }
    if (expect == "payload failure") {
        return payload;
    }
    if (expect == "armor failure") {
        return armor;
    }
    return none;
}

// Decrypts the vector as a caller would, hashing every byte handed out, and judges the result.
Outcome Judge(const Vector& vector)
{
    DecryptionKeys keys;
    bool unsupportedKey = false;
    for (const std::string& identity : vector.identities) {
        try {
            keys.Add(X25519Identity::Parse(identity));
        } catch (const AgeError& error) {
            // An unsupported type is noted and the other keys are still tried; an identity refused
            // for another cause fails the vector at once.
            if (error.cause() != AgeErrorCause::UnsupportedRecipientType) {
                return { Verdict::Misbehaves, "identity refused: " + std::string(error.what()) };
            }
            unsupportedKey = true;
        }
    }
    if (!vector.passphrases.empty()) {
        // Only the first passphrase is used.
        keys.SetPassphrase(Secret(vector.passphrases.front()));
    }

    // Declared outside the try block, so that bytes written before a failure can still be counted
    // and hashed.
    MemorySink releasedBytes;
    std::optional<AgeErrorCause> failure;
    try {
        MemorySource source(vector.file);
        AgeDecryptor decryptor(source, keys);
        decryptor.WriteTo(releasedBytes);
    } catch (const AgeError& error) {
        failure = error.cause();
    }
    const std::size_t released = releasedBytes.Bytes().size();
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest {};
    crypto_hash_sha256(digest.data(), releasedBytes.Bytes().data(), released);
    const std::string releasedHash = HexOf(digest);
    const std::string releasedText = std::to_string(released) + " bytes released, sha256 " + releasedHash;
    // Applies to failures too: a payload that breaks in a later part may release the part before
    // it, but exactly the bytes that the hash names.
    const bool releasedAsExpected = vector.payloadHash ? releasedHash == *vector.payloadHash : released == 0;

    // The vector expects success, but it needs a key type that is not supported. Refusing it
    // without releasing a byte is then the acceptable result.
    if ((unsupportedKey || failure == AgeErrorCause::UnsupportedRecipientType) && vector.expect == "success") {
        return failure && released == 0
            ? Outcome { Verdict::RefusedAsUnsupported, "" }
            : Outcome { Verdict::Misbehaves, "a file for an unsupported key gave " + releasedText };
    }
    if (vector.expect == "success") {
        return !failure && releasedAsExpected
            ? Outcome { Verdict::Behaves, "" }
            : Outcome { Verdict::Misbehaves,
                  (failure ? "refused (cause " + std::to_string(static_cast<int>(*failure)) + "), " : "")
                      + releasedText };
    }
    // Here a failure is expected. What was released is checked before the cause, so a right cause
    // does not excuse wrong output, and failure is known to hold a value from here on.
    if (!failure || !releasedAsExpected) {
        return { Verdict::Misbehaves, (failure ? "" : "accepted, ") + releasedText };
    }
    // For example, "payload failure" with the cause Truncated behaves, while the same cause under
    // "HMAC failure" does not.
    if (CausesFor(vector.expect).contains(*failure)) {
        return { Verdict::Behaves, "" };
    }
    // With an unsupported key involved, decryption may stop for another reason than the vector has
    // in mind, so a different cause is not held against it.
    if (unsupportedKey || *failure == AgeErrorCause::UnsupportedRecipientType) {
        return { Verdict::RefusedAsUnsupported, "" };
    }
    return { Verdict::Misbehaves, "refused with cause " + std::to_string(static_cast<int>(*failure)) };
}

class TestkitVector : public ::testing::TestWithParam<Vector> { };

TEST_P(TestkitVector, GivesItsPayloadOrIsRefusedWithNothingReleased)
{
    const Outcome outcome = Judge(GetParam());
    // Both other verdicts pass, so an unsupported key type does not fail the suite.
    EXPECT_NE(outcome.verdict, Verdict::Misbehaves) << GetParam().expect << ": " << outcome.explanation;
}

// The vectors are read when the tests are registered, before any test runs. File names become test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Testkit, TestkitVector, ::testing::ValuesIn(AllVectors()),
    [](const ::testing::TestParamInfo<Vector>& vector) { return vector.param.name; });

// The counts for the record: every vector, each judged once more.
TEST(Testkit, CountsEveryVector)
{
    const std::vector<Vector> vectors = AllVectors();
    std::array<std::size_t, 3> counts {};
    std::string unsupported;
    for (const Vector& vector : vectors) {
        const Verdict verdict = Judge(vector).verdict;
        // The verdict's value picks the counter: 0 behaves, 1 misbehaves, 2 is refused as
        // unsupported.
        ++counts[static_cast<std::size_t>(verdict)];
        if (verdict == Verdict::RefusedAsUnsupported) {
            unsupported += " " + vector.name;
        }
    }
    std::cout << vectors.size() << " vectors: " << counts[0] << " behave, " << counts[1] << " misbehave, " << counts[2]
              << " refused as unsupported:" << unsupported << "\n";
    EXPECT_EQ(counts[1], 0U);
    // The copy holds every vector the collection has.
    EXPECT_EQ(vectors.size(), 143U);
}

} // namespace
} // namespace vellora
