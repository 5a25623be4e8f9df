#include "age/AgeEncryptor.h"

#include "age/StreamChunk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sodium.h>
#include <stdexcept>

namespace vellora {
namespace {

constexpr std::size_t WindowPlainSize = ChunkWorkers::WindowChunks * StreamChunk::PlainSize;

} // namespace

AgeEncryptor::AgeEncryptor(ByteSink& sink, const WrappedFileKey& key, Form form)
    : armor(form == Form::Armored ? std::make_unique<ArmorWriter>(sink) : nullptr)
    , out(armor ? static_cast<ByteSink&>(*armor) : sink)
    , plain(std::make_unique_for_overwrite<std::uint8_t[]>(WindowPlainSize))
    , sealed(std::make_unique_for_overwrite<std::uint8_t[]>(ChunkWorkers::WindowChunks * StreamChunk::SealedSize))
{
    std::array<std::uint8_t, StreamChunk::PayloadNonceSize> nonce {};
    randombytes_buf(nonce.data(), nonce.size());
    payloadKey = StreamChunk::PayloadKey(key.FileKey(), nonce);
    const std::string& header = key.Header();
    out.Write({ reinterpret_cast<const std::uint8_t*>(header.data()), header.size() });
    out.Write(nonce);
}

void AgeEncryptor::SealWindow(bool endsFile)
{
    // Only the file's last chunk may be short, and only an empty file has an empty one.
    const std::size_t chunks = std::max<std::size_t>(1, (held + StreamChunk::PlainSize - 1) / StreamChunk::PlainSize);
    workers.RunEach(chunks, [&](std::size_t at) {
        const std::size_t start = at * StreamChunk::PlainSize;
        const std::size_t size = std::min(StreamChunk::PlainSize, held - start);
        StreamChunk::Seal(payloadKey, index + at, endsFile && at + 1 == chunks, { plain.get() + start, size },
            { sealed.get() + at * StreamChunk::SealedSize, size + StreamChunk::TagSize });
    });
    out.Write({ sealed.get(), held + chunks * StreamChunk::TagSize });
    index += chunks;
    held = 0;
}

void AgeEncryptor::Write(std::span<const std::uint8_t> bytes)
{
    if (finished) {
        throw std::logic_error("written after Finish");
    }
    while (!bytes.empty()) {
        if (held == WindowPlainSize) {
            SealWindow(false);
        }
        const std::size_t take = std::min(WindowPlainSize - held, bytes.size());
        std::memcpy(plain.get() + held, bytes.data(), take);
        held += take;
        bytes = bytes.subspan(take);
    }
}

void AgeEncryptor::Finish()
{
    if (finished) {
        return;
    }
    SealWindow(true);
    if (armor) {
        armor->Finish();
    }
    finished = true;
}

} // namespace vellora
