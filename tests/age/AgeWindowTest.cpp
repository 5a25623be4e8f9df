// The payload a window of chunks at a time, sealed and opened on several threads: the files are
// those of one chunk at a time, and a damaged chunk anywhere in a window lets out nothing from it
// on.
#include "tests/age/AgeTestSupport.h"

#include "age/ChunkWorkers.h"
#include "age/MemorySink.h"
#include "age/MemorySource.h"
#include "age/StreamChunk.h"
#include "age/X25519Identity.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellora {
namespace {

constexpr std::size_t Plain = StreamChunk::PlainSize;
constexpr std::size_t Sealed = StreamChunk::SealedSize;
constexpr std::size_t Nonce = StreamChunk::PayloadNonceSize;
// Counted in chunks: a window takes Window * Plain bytes of plain text and Window * Sealed bytes
// of the file.
constexpr std::size_t Window = ChunkWorkers::WindowChunks;

// The file as sealed one chunk after the other, with the payload nonce the encryptor chose.
std::vector<std::uint8_t> SealedChunkByChunk(
    std::span<const std::uint8_t> plain, const WrappedFileKey& key, std::span<const std::uint8_t> nonce)
{
    const std::string& header = key.Header();
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), nonce.begin(), nonce.end());
    // The payload key follows from the file key and the nonce, and sealing adds no further
    // randomness. With the encryptor's own nonce, the bytes made here must therefore match its
    // file exactly.
    const Secret payloadKey = StreamChunk::PayloadKey(key.FileKey(), nonce);
    // Rounds up, and gives an empty text one empty chunk, since a file needs a last chunk. With
    // Plain at 65536, sizes 0, 1 and 65536 give 1 chunk, and 65537 gives 2.
    const std::size_t chunks = std::max<std::size_t>(1, (plain.size() + Plain - 1) / Plain);
    for (std::size_t at = 0; at < chunks; ++at) {
        const std::span<const std::uint8_t> piece
            = plain.subspan(at * Plain, std::min(Plain, plain.size() - at * Plain));
        std::vector<std::uint8_t> sealed(piece.size() + StreamChunk::TagSize);
        // The position and the last-chunk flag go into each seal, so an encryptor that numbers the
        // chunks of a window wrongly, or marks the wrong one as last, yields other bytes.
        StreamChunk::Seal(payloadKey, at, at + 1 == chunks, piece, sealed);
        file.insert(file.end(), sealed.begin(), sealed.end());
    }
    return file;
}

struct Written {
    std::size_t size;
    std::size_t pieceSize;
};

class AgeWindowFiles : public ::testing::TestWithParam<Written> { };

TEST_P(AgeWindowFiles, AreTheFilesOfOneChunkAtATime)
{
    const std::vector<std::uint8_t> plain = test::PatternBytes(GetParam().size);
    const X25519Identity identity = X25519Identity::Generate();
    const WrappedFileKey key = WrappedFileKey::ForRecipients(std::vector { identity.Recipient() });
    const std::vector<std::uint8_t> file
        = test::EncryptToMemory(plain, key, AgeEncryptor::Form::Binary, GetParam().pieceSize);
    // Must stop the test on failure, as the subspan below is undefined if it reaches past the end
    // of the file.
    ASSERT_GE(file.size(), key.Header().size() + Nonce);
    const std::span<const std::uint8_t> nonce = std::span(file).subspan(key.Header().size(), Nonce);
    EXPECT_TRUE(file == SealedChunkByChunk(plain, key, nonce));

    DecryptionKeys keys;
    keys.Add(X25519Identity::Parse(identity.Encode().View()));
    const test::Decrypted decrypted = test::DecryptFromMemory(file, keys);
    EXPECT_FALSE(decrypted.failure.has_value());
    EXPECT_TRUE(decrypted.released == plain);
}

// In EncryptToMemory's loop std::min then picks the whole text, and adding this to a position of 0
// ends the loop after one Write. An empty text gets no Write at all, only Finish.
constexpr std::size_t Whole = std::numeric_limits<std::size_t>::max();

constexpr std::size_t FromSource = test::ReadFromSource;

// Around a chunk and around a window, and several windows; written in small pieces, at once, and
// read from a source.
INSTANTIATE_TEST_SUITE_P(Sizes, AgeWindowFiles,
    ::testing::Values(Written { 0, Whole }, Written { 1, Whole }, Written { Plain - 1, 1000 }, Written { Plain, Whole },
        Written { Plain + 1, 1000 }, Written { Window * Plain - 1, 10000 }, Written { Window * Plain, Whole },
        Written { Window * Plain, 10000 }, Written { Window * Plain + 1, Whole }, Written { Window * Plain + 1, 65537 },
        Written { 5 * 1024 * 1024 + 3, Whole }, Written { 5 * 1024 * 1024 + 3, 7777 }, Written { 0, FromSource },
        Written { 1, FromSource }, Written { Plain, FromSource }, Written { Window * Plain - 1, FromSource },
        Written { Window * Plain, FromSource }, Written { Window * Plain + 1, FromSource },
        Written { 2 * Window * Plain, FromSource }, Written { 5 * 1024 * 1024 + 3, FromSource }));

// What a decryption gave out before it failed, and whether a call after the failure raised it
// again rather than giving out more.
struct Outcome {
    std::vector<std::uint8_t> released;
    std::optional<AgeErrorCause> failure;
    bool failsAgain = false;
};

// Calls WriteTo a second time on the same decryptor after a failure, to see that it does not carry
// on past the damage. A file that opens returns early, with no failure and failsAgain false.
Outcome DecryptUntilItFails(std::span<const std::uint8_t> file, const DecryptionKeys& keys)
{
    Outcome outcome;
    MemorySource source(file);
    AgeDecryptor decryptor(source, keys);
    MemorySink released;
    try {
        decryptor.WriteTo(released);
        outcome.released = released.Bytes();
        return outcome;
    } catch (const AgeError& error) {
        outcome.failure = error.cause();
    }
    // Copied before the second call, which writes to the same sink, so that anything it adds shows
    // up as a difference.
    outcome.released = released.Bytes();
    try {
        decryptor.WriteTo(released);
    } catch (const AgeError& error) {
        outcome.failsAgain = error.cause() == outcome.failure && released.Bytes() == outcome.released;
    }
    return outcome;
}

// A file of three windows, the last one short, changed at one place.
struct WindowDamage {
    const char* name;
    // Changes the file, given where its first chunk starts.
    void (*change)(std::vector<std::uint8_t>& file, std::size_t chunks);
    // Also the position, counted from 0, of the first chunk that must not come out.
    std::size_t releasedChunks;
    AgeErrorCause cause;
};

// Flips one bit at byte 1234 of a chunk. The file's last chunk has only 1000 plain bytes and a
// tag, so it is too short for this; the chunk given must be a full one.
void FlipChunk(std::vector<std::uint8_t>& file, std::size_t chunks, std::size_t chunk)
{
    file[chunks + chunk * Sealed + 1234] ^= 0x10;
}

class AgeWindowDamage : public ::testing::TestWithParam<WindowDamage> { };

TEST_P(AgeWindowDamage, ReleasesNothingFromTheDamageOn)
{
    // Two full windows, then a third of 3 full chunks and 1000 bytes. Damage in the second window
    // thus has authentic chunks after it, which must not come out either.
    const std::vector<std::uint8_t> plain = test::PatternBytes((2 * Window + 3) * Plain + 1000);
    const X25519Identity identity = X25519Identity::Generate();
    const WrappedFileKey key = WrappedFileKey::ForRecipients(std::vector { identity.Recipient() });
    std::vector<std::uint8_t> file = test::EncryptToMemory(plain, key, AgeEncryptor::Form::Binary, Whole);
    GetParam().change(file, key.Header().size() + Nonce);
    DecryptionKeys keys;
    keys.Add(X25519Identity::Parse(identity.Encode().View()));

    const Outcome outcome = DecryptUntilItFails(file, keys);
    EXPECT_EQ(outcome.failure, GetParam().cause);
    EXPECT_TRUE(outcome.failsAgain);
    const std::size_t released = GetParam().releasedChunks * Plain;
    ASSERT_EQ(outcome.released.size(), released);
    EXPECT_TRUE(std::equal(outcome.released.begin(), outcome.released.end(), plain.begin()));
}

// Each count is that of the chunks before the change, even where the change sits in the middle of
// a window. A cut between chunks leaves authentic chunks with none marked as last, hence
// Truncated; 100 bytes left of a chunk fail to authenticate; a single byte, too short to hold even
// a tag, is Truncated again.
INSTANTIATE_TEST_SUITE_P(Changes, AgeWindowDamage,
    ::testing::Values(
        WindowDamage { "InTheFirstWindow", [](auto& file, std::size_t chunks) { FlipChunk(file, chunks, 10); }, 10,
            AgeErrorCause::AuthenticationFailed },
        WindowDamage { "InTheMiddleOfTheSecondWindow",
            [](auto& file, std::size_t chunks) { FlipChunk(file, chunks, Window + Window / 2); }, Window + Window / 2,
            AgeErrorCause::AuthenticationFailed },
        WindowDamage { "AWindowsLastChunk", [](auto& file, std::size_t chunks) { FlipChunk(file, chunks, Window - 1); },
            Window - 1, AgeErrorCause::AuthenticationFailed },
        WindowDamage { "AWindowsFirstChunk", [](auto& file, std::size_t chunks) { FlipChunk(file, chunks, Window); },
            Window, AgeErrorCause::AuthenticationFailed },
        WindowDamage { "ChunksSwappedInAWindow",
            [](auto& file, std::size_t chunks) {
                // Chunks Window + 2 and Window + 3 change places. Both are intact, but the first
                // of the two places now holds a chunk sealed for another position, so the release
                // stops at Window + 2.
                const auto first = file.begin() + static_cast<std::ptrdiff_t>(chunks + (Window + 2) * Sealed);
                std::swap_ranges(first, first + Sealed, first + Sealed);
            },
            Window + 2, AgeErrorCause::AuthenticationFailed },
        WindowDamage { "AChunkRepeated",
            [](auto& file, std::size_t chunks) {
                // Counted from 0, so six chunks, 0 to 5, come before the copy. The copy lands at
                // position 6, where a chunk sealed for position 5 cannot open.
                const auto fifth = file.begin() + static_cast<std::ptrdiff_t>(chunks + 5 * Sealed);
                // vector::insert may not take its range from the vector itself, so the chunk is
                // copied out first.
                const std::vector<std::uint8_t> copy(fifth, fifth + Sealed);
                file.insert(fifth + Sealed, copy.begin(), copy.end());
            },
            6, AgeErrorCause::AuthenticationFailed },
        WindowDamage { "CutAfterAChunkInAWindow",
            [](auto& file, std::size_t chunks) { file.resize(chunks + (Window + 5) * Sealed); }, Window + 5,
            AgeErrorCause::Truncated },
        WindowDamage { "CutInsideAChunkInAWindow",
            [](auto& file, std::size_t chunks) { file.resize(chunks + (Window + 5) * Sealed + 100); }, Window + 5,
            AgeErrorCause::AuthenticationFailed },
        WindowDamage { "CutAtAWindowsEnd",
            [](auto& file, std::size_t chunks) { file.resize(chunks + Window * Sealed); }, Window,
            AgeErrorCause::Truncated },
        WindowDamage { "CutOneByteIntoAWindow",
            [](auto& file, std::size_t chunks) { file.resize(chunks + Window * Sealed + 1); }, Window,
            AgeErrorCause::Truncated }),
    [](const ::testing::TestParamInfo<WindowDamage>& test) { return test.param.name; });

// Takes a number of writes, then fails every one, counting them; with `awaited`, its first failure
// comes only once that future is ready (or after a second, should it never be).
class FailingSink : public ByteSink {
public:
    explicit FailingSink(std::size_t writes, std::shared_future<void> awaited = {})
        : allowed(writes)
        , awaitedFailure(std::move(awaited))
    {
    }

    void Write(std::span<const std::uint8_t>) override
    {
        if (allowed > 0) {
            --allowed;
            return;
        }
        // Only the call that finds the count at 0 waits; later refusals fail at once. The time
        // limit keeps a test from hanging when the future never becomes ready.
        if (refused++ == 0 && awaitedFailure.valid()) {
            awaitedFailure.wait_for(std::chrono::seconds(1));
        }
        throw std::runtime_error("write");
    }

    std::size_t allowed;
    std::atomic<std::size_t> refused = 0;

private:
    std::shared_future<void> awaitedFailure;
};

// The plain bytes from memory; a read that would reach a place fails, and says so.
class FailingSource : public ByteSource {
public:
    FailingSource(std::span<const std::uint8_t> bytes, std::size_t failAt)
        : remaining(bytes.first(failAt))
    {
    }

    std::size_t Read(std::span<std::uint8_t> buffer) override
    {
        // A read is served in full or fails, with no short read to signal an end. set_value works
        // once per promise, so a second failing read would raise std::future_error instead of
        // "read".
        if (buffer.size() > remaining.size()) {
            // Signalled before the throw, so that a sink waiting for this failure can go on to its
            // own.
            failed.set_value();
            throw std::runtime_error("read");
        }
        std::copy_n(remaining.begin(), buffer.size(), buffer.begin());
        remaining = remaining.subspan(buffer.size());
        return buffer.size();
    }

    std::promise<void> failed;

private:
    // A view, so the bytes must outlive the source.
    std::span<const std::uint8_t> remaining;
};

// The header and the payload nonce are the first two writes of an encryption.
constexpr std::size_t HeadWrites = 2;

enum class Writer { EncryptorWrite, EncryptorWriteFrom, Decryptor };

struct SinkFailure {
    const char* name;
    Writer writer;
    // Window writes that the sink accepts before it fails; 0 refuses the first.
    std::size_t windowsWritten;
};

// An encryption to the identity's recipient, or a decryption of a file made for it, into the sink.
void RunInto(ByteSink& sink, Writer writer, std::span<const std::uint8_t> plain, const X25519Identity& identity)
{
    const WrappedFileKey key = WrappedFileKey::ForRecipients(std::vector { identity.Recipient() });
    if (writer == Writer::Decryptor) {
        const std::vector<std::uint8_t> file = test::EncryptToMemory(plain, key, AgeEncryptor::Form::Binary, Whole);
        DecryptionKeys keys;
        keys.Add(X25519Identity::Parse(identity.Encode().View()));
        MemorySource source(file);
        AgeDecryptor(source, keys).WriteTo(sink);
        return;
    }
    AgeEncryptor encryptor(sink, key);
    if (writer == Writer::EncryptorWriteFrom) {
        MemorySource source(plain);
        encryptor.WriteFrom(source);
    } else {
        encryptor.Write(plain);
    }
    // After Write, the encryptor cannot tell which chunk is the last until this call, so a failure
    // in the last window may be raised only here.
    encryptor.Finish();
}

class AgeSinkFailure : public ::testing::TestWithParam<SinkFailure> { };

TEST_P(AgeSinkFailure, IsRaisedOnTheCallersThreadAndEndsTheWrites)
{
    // Five full windows and a sixth of 1000 bytes, so windowsWritten 5 lets all but the last one
    // through.
    const std::vector<std::uint8_t> plain = test::PatternBytes(5 * Window * Plain + 1000);
    const bool encrypting = GetParam().writer != Writer::Decryptor;
    // An encryption writes its head first, so ThirdWindowWritten allows 2 + 2 writes and the fifth
    // fails. A decryption writes plain text only, so nothing is added.
    FailingSink sink((encrypting ? HeadWrites : 0) + GetParam().windowsWritten);
    std::string raised;
    try {
        RunInto(sink, GetParam().writer, plain, X25519Identity::Generate());
    } catch (const std::runtime_error& error) {
        raised = error.what();
    }
    EXPECT_EQ(raised, "write");
    // Read once RunInto has unwound and its encryptor or decryptor is gone, so this also counts
    // writes tried during their destruction.
    EXPECT_EQ(sink.refused, 1U);
}

// The first window, one in the middle, and the last one, which the caller's thread writes.
INSTANTIATE_TEST_SUITE_P(Places, AgeSinkFailure,
    ::testing::Values(SinkFailure { "FirstWindowWritten", Writer::EncryptorWrite, 0 },
        SinkFailure { "ThirdWindowWritten", Writer::EncryptorWrite, 2 },
        SinkFailure { "LastWindowWritten", Writer::EncryptorWrite, 5 },
        SinkFailure { "FirstWindowRead", Writer::EncryptorWriteFrom, 0 },
        SinkFailure { "ThirdWindowRead", Writer::EncryptorWriteFrom, 2 },
        SinkFailure { "LastWindowRead", Writer::EncryptorWriteFrom, 5 },
        SinkFailure { "FirstWindowOpened", Writer::Decryptor, 0 },
        SinkFailure { "ThirdWindowOpened", Writer::Decryptor, 2 },
        SinkFailure { "LastWindowOpened", Writer::Decryptor, 5 }),
    [](const ::testing::TestParamInfo<SinkFailure>& test) { return test.param.name; });

// The first window is written while the third is read; a write that fails is raised rather than
// a later failure of the source, since it comes first in the file.
TEST(AgeWriteFailure, ComesBeforeALaterReadFailure)
{
    const std::vector<std::uint8_t> plain = test::PatternBytes(5 * Window * Plain);
    const X25519Identity identity = X25519Identity::Generate();
    const WrappedFileKey key = WrappedFileKey::ForRecipients(std::vector { identity.Recipient() });
    // Gives the message of the error raised, which tells a failed "write" from a failed "read";
    // "nothing" stands for a run that raised no such error.
    const auto raisedBy = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("nothing");
    };

    FailingSource plainSource(plain, 2 * Window * Plain + 10);
    // The source above ends 10 bytes into the third window. The first window's write waits until
    // that read has failed, so the read error comes first in time and the write error must still
    // be the one raised.
    FailingSink encrypted(HeadWrites, plainSource.failed.get_future().share());
    EXPECT_EQ(raisedBy([&] {
        AgeEncryptor encryptor(encrypted, key);
        encryptor.WriteFrom(plainSource);
    }),
        "write");

    const std::vector<std::uint8_t> file = test::EncryptToMemory(plain, key, AgeEncryptor::Form::Binary, Whole);
    DecryptionKeys keys;
    keys.Add(X25519Identity::Parse(identity.Encode().View()));
    // The same place reckoned in the file: past the header, the nonce and two sealed windows. The
    // sink allows no writes at all, as a decryption's first write is already the first window.
    FailingSource fileSource(file, key.Header().size() + Nonce + 2 * Window * Sealed + 10);
    FailingSink decrypted(0, fileSource.failed.get_future().share());
    EXPECT_EQ(raisedBy([&] { AgeDecryptor(fileSource, keys).WriteTo(decrypted); }), "write");
}

} // namespace
} // namespace vellora
