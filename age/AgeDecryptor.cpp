#include "age/AgeDecryptor.h"

#include "age/AgeError.h"
#include "age/AgeHeader.h"
#include "age/StreamChunk.h"

#include <algorithm>
#include <array>
#include <sodium.h>
#include <string_view>

namespace vellora {
namespace {

constexpr std::string_view BinaryStart = "age-encryption.org/";
constexpr std::size_t WindowSealedSize = ChunkWorkers::WindowChunks * StreamChunk::SealedSize;

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

} // namespace

AgeEncoding AgeDecryptor::Recognise(std::span<const std::uint8_t> firstBytes)
{
    if (StartsWith(firstBytes, BinaryStart)) {
        return AgeEncoding::Binary;
    }
    const auto text = std::find_if(firstBytes.begin(), firstBytes.end(),
        [](std::uint8_t c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; });
    return StartsWith(firstBytes.subspan(static_cast<std::size_t>(text - firstBytes.begin())), ArmorReader::BeginLine)
        ? AgeEncoding::Armored
        : AgeEncoding::NotAge;
}

AgeDecryptor::AgeDecryptor(ByteSource& source, const DecryptionKeys& keys)
    : input(source)
    , encoding(Recognise(input.Peek(RecognisedLength)))
    , payload(&input)
{
    for (Window& window : windows) {
        window.sealed = std::make_unique_for_overwrite<std::uint8_t[]>(WindowSealedSize + 1);
        window.plain
            = std::make_unique_for_overwrite<std::uint8_t[]>(ChunkWorkers::WindowChunks * StreamChunk::PlainSize);
    }
    if (encoding == AgeEncoding::NotAge) {
        throw AgeError(AgeErrorCause::NotAgeFile);
    }
    if (encoding == AgeEncoding::Armored) {
        armor = std::make_unique<ArmorReader>(input);
        decoded = std::make_unique<BufferedSource>(*armor);
        payload = decoded.get();
    }
    const AgeHeader header = AgeHeader::Read(*payload);
    const Secret fileKey = keys.UnwrapFileKey(header.Stanzas());
    if (!header.MacMatches(fileKey)) {
        throw AgeError(AgeErrorCause::AuthenticationFailed);
    }
    std::array<std::uint8_t, StreamChunk::PayloadNonceSize> nonce {};
    if (payload->Read(nonce) != nonce.size()) {
        throw AgeError(AgeErrorCause::Truncated);
    }
    payloadKey = StreamChunk::PayloadKey(fileKey, nonce);
}

AgeDecryptor::Opened AgeDecryptor::OpenChunk(
    std::uint64_t chunkIndex, bool last, std::span<const std::uint8_t> chunk, std::span<std::uint8_t> plainRoom) const
{
    if (chunk.size() < StreamChunk::TagSize) {
        return { .failure = AgeErrorCause::Truncated };
    }
    const std::span<std::uint8_t> bytes = plainRoom.first(chunk.size() - StreamChunk::TagSize);
    if (StreamChunk::Open(payloadKey, chunkIndex, last, chunk, bytes)) {
        if (last && bytes.empty() && chunkIndex > 0) {
            return { .failure = AgeErrorCause::PayloadMalformed };
        }
        return { .plainSize = bytes.size(), .authentic = true, .failure = std::nullopt };
    }
    // A full chunk that opens with the other flag is authentic, and is given out as such; the
    // file was cut after it, or goes on after its last chunk, which the next call reports. A
    // shorter one can only be a last chunk, and one that is not is never given out.
    if (!StreamChunk::Open(payloadKey, chunkIndex, !last, chunk, bytes)) {
        return { .failure = AgeErrorCause::AuthenticationFailed };
    }
    const AgeErrorCause cause = last ? AgeErrorCause::Truncated : AgeErrorCause::TrailingData;
    if (chunk.size() < StreamChunk::SealedSize) {
        sodium_memzero(bytes.data(), bytes.size());
        return { .failure = cause };
    }
    return { .plainSize = bytes.size(), .authentic = true, .failure = cause };
}

void AgeDecryptor::ReadWindow(std::size_t slot)
{
    Window& window = windows[slot];
    // One byte past the window is read with it: whether there is one tells whether the window
    // holds the last chunk. That byte, when there, starts the next window.
    std::size_t read = 0;
    if (carriesByte) {
        window.sealed[0] = windows[1 - slot].sealed[WindowSealedSize];
        read = 1;
    }
    read += payload->Read({ window.sealed.get() + read, WindowSealedSize + 1 - read });
    window.last = read <= WindowSealedSize;
    window.sealedSize = std::min(read, WindowSealedSize);
    window.chunks = window.last
        ? std::max<std::size_t>(1, (window.sealedSize + StreamChunk::SealedSize - 1) / StreamChunk::SealedSize)
        : ChunkWorkers::WindowChunks;
    carriesByte = !window.last;
}

void AgeDecryptor::StartOpening(std::size_t slot, ByteSink& sink, std::span<const std::uint8_t> written)
{
    Window& window = windows[slot];
    // Step 0 writes the window opened before, so that the write overlaps the opening of this one
    // and the reading of the next; the others open a chunk each.
    workers.Start(window.chunks + 1, [this, &window, &sink, written, first = index](std::size_t step) {
        if (step == 0) {
            if (!written.empty()) {
                sink.Write(written);
            }
            return;
        }
        const std::size_t at = step - 1;
        const std::size_t start = at * StreamChunk::SealedSize;
        window.opened[at] = OpenChunk(first + at, window.last && at + 1 == window.chunks,
            { window.sealed.get() + start, std::min(StreamChunk::SealedSize, window.sealedSize - start) },
            { window.plain.get() + at * StreamChunk::PlainSize, StreamChunk::PlainSize });
    });
    index += window.chunks;
}

std::span<const std::uint8_t> AgeDecryptor::Authentic(const Window& window)
{
    // Every chunk written but the file's last is whole, so those written follow each other.
    std::size_t size = 0;
    for (std::size_t at = 0; at < window.chunks && !failure; ++at) {
        const Opened& chunk = window.opened[at];
        if (!chunk.authentic) {
            failure = chunk.failure;
            break;
        }
        size += chunk.plainSize;
        failure = chunk.failure;
    }
    return { window.plain.get(), size };
}

void AgeDecryptor::Fail()
{
    workers.Wait();
    for (Window& window : windows) {
        sodium_memzero(window.plain.get(), window.chunks * StreamChunk::PlainSize);
    }
    throw AgeError(*failure);
}

void AgeDecryptor::WriteTo(ByteSink& sink)
{
    // A failed write is raised again, as a failure of the file is.
    workers.Wait();
    if (failure) {
        Fail();
    }
    if (finished) {
        return;
    }
    std::size_t slot = 0;
    ReadWindow(slot);
    StartOpening(slot, sink, {});
    for (;;) {
        const Window& window = windows[slot];
        if (!window.last) {
            try {
                ReadWindow(1 - slot);
            } catch (...) {
                // The write in the workers' hands is of bytes before these, and its failure comes
                // first; the window opened since is dropped, since the source may have failed with
                // a stop, after which nothing more is written.
                workers.Wait();
                throw;
            }
        }
        workers.Wait();
        const std::span<const std::uint8_t> authentic = Authentic(window);
        if (window.last || failure) {
            // The chunks before a failure are written too, as a reader of the chunks one at a
            // time would have had them.
            if (!authentic.empty()) {
                sink.Write(authentic);
            }
            if (failure) {
                Fail();
            }
            finished = true;
            return;
        }
        slot = 1 - slot;
        StartOpening(slot, sink, authentic);
    }
}

} // namespace vellora
