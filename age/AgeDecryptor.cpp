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
    , sealed(std::make_unique_for_overwrite<std::uint8_t[]>(WindowSealedSize + 1))
    , plain(std::make_unique_for_overwrite<std::uint8_t[]>(ChunkWorkers::WindowChunks * StreamChunk::PlainSize))
{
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

void AgeDecryptor::OpenWindow()
{
    // One byte past the window is read with it: whether there is one tells whether the window
    // holds the last chunk. That byte, when there, starts the next window.
    const std::size_t carried = carriesByte ? 1 : 0;
    const std::size_t read = carried + payload->Read({ sealed.get() + carried, WindowSealedSize + 1 - carried });
    lastWindow = read <= WindowSealedSize;
    const std::size_t count = std::min(read, WindowSealedSize);
    windowChunks = lastWindow
        ? std::max<std::size_t>(1, (count + StreamChunk::SealedSize - 1) / StreamChunk::SealedSize)
        : ChunkWorkers::WindowChunks;
    workers.RunEach(windowChunks, [&](std::size_t at) {
        const std::size_t start = at * StreamChunk::SealedSize;
        opened[at] = OpenChunk(index + at, lastWindow && at + 1 == windowChunks,
            { sealed.get() + start, std::min(StreamChunk::SealedSize, count - start) },
            { plain.get() + at * StreamChunk::PlainSize, StreamChunk::PlainSize });
    });
    index += windowChunks;
    givenOut = 0;
    carriesByte = !lastWindow;
    if (carriesByte) {
        sealed[0] = sealed[WindowSealedSize];
    }
}

void AgeDecryptor::Fail()
{
    sodium_memzero(plain.get(), windowChunks * StreamChunk::PlainSize);
    throw AgeError(*failure);
}

std::span<const std::uint8_t> AgeDecryptor::NextChunk()
{
    if (failure) {
        Fail();
    }
    if (givenOut == windowChunks) {
        if (finished) {
            return {};
        }
        OpenWindow();
    }
    const Opened& chunk = opened[givenOut];
    failure = chunk.failure;
    if (!chunk.authentic) {
        Fail();
    }
    const std::span<const std::uint8_t> bytes(plain.get() + givenOut * StreamChunk::PlainSize, chunk.plainSize);
    ++givenOut;
    finished = lastWindow && givenOut == windowChunks;
    return bytes;
}

} // namespace vellora
