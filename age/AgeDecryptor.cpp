#include "age/AgeDecryptor.h"

#include "age/AgeError.h"
#include "age/AgeHeader.h"
#include "age/StreamChunk.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vellora {
namespace {

constexpr std::string_view BinaryStart = "age-encryption.org/";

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
    sealed.resize(StreamChunk::SealedSize + 1);
}

std::span<const std::uint8_t> AgeDecryptor::NextChunk()
{
    if (laterFailure) {
        throw AgeError(*laterFailure);
    }
    if (finished) {
        return {};
    }
    // One byte past a full chunk is read with it: whether there is one tells whether the chunk
    // can be the last. That byte, when there, starts the next chunk.
    const std::size_t carried = carriesByte ? 1 : 0;
    const std::size_t read = carried + payload->Read(std::span(sealed).subspan(carried));
    const bool last = read <= StreamChunk::SealedSize;
    const std::size_t count = std::min(read, StreamChunk::SealedSize);
    if (count < StreamChunk::TagSize) {
        throw AgeError(AgeErrorCause::Truncated);
    }
    const std::span<const std::uint8_t> chunk = std::span(sealed).first(count);
    plain.resize(count - StreamChunk::TagSize);
    carriesByte = !last;
    if (StreamChunk::Open(payloadKey, index, last, chunk, plain)) {
        if (last && plain.empty() && index > 0) {
            throw AgeError(AgeErrorCause::PayloadMalformed);
        }
        ++index;
        finished = last;
        sealed.front() = sealed.back();
        return plain;
    }
    // A full chunk that opens with the other flag is authentic, and is given out as such; the
    // file was cut after it, or goes on after its last chunk, which the next call reports. A
    // shorter one can only be a last chunk, and one that is not is never given out.
    if (!StreamChunk::Open(payloadKey, index, !last, chunk, plain)) {
        throw AgeError(AgeErrorCause::AuthenticationFailed);
    }
    laterFailure = last ? AgeErrorCause::Truncated : AgeErrorCause::TrailingData;
    if (count < StreamChunk::SealedSize) {
        std::fill(plain.begin(), plain.end(), std::uint8_t { 0 });
        throw AgeError(*laterFailure);
    }
    ++index;
    sealed.front() = sealed.back();
    return plain;
}

} // namespace vellora
