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
constexpr std::size_t WindowSealedSize = ChunkWorkers::WindowChunks * StreamChunk::SealedSize;

} // namespace

AgeEncryptor::AgeEncryptor(ByteSink& sink, const WrappedFileKey& key, Form form)
    : armor(form == Form::Armored ? std::make_unique<ArmorWriter>(sink) : nullptr)
    , out(armor ? static_cast<ByteSink&>(*armor) : sink)
    , plain { std::make_unique_for_overwrite<std::uint8_t[]>(WindowPlainSize),
        std::make_unique_for_overwrite<std::uint8_t[]>(WindowPlainSize) }
    , sealed { std::make_unique_for_overwrite<std::uint8_t[]>(WindowSealedSize),
        std::make_unique_for_overwrite<std::uint8_t[]>(WindowSealedSize) }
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
    const std::size_t size = held;
    const std::uint8_t* from = plain[filling].get();
    std::uint8_t* to = sealed[filling].get();
    workers.Wait();
    const std::span<const std::uint8_t> done = sealedNext;
    workers.Start(chunks, [this, from, to, size, chunks, endsFile, first = index](std::size_t at) {
        const std::size_t start = at * StreamChunk::PlainSize;
        const std::size_t length = std::min(StreamChunk::PlainSize, size - start);
        StreamChunk::Seal(payloadKey, first + at, endsFile && at + 1 == chunks, { from + start, length },
            { to + at * StreamChunk::SealedSize, length + StreamChunk::TagSize });
    });
    sealedNext = { to, size + chunks * StreamChunk::TagSize };
    index += chunks;
    held = 0;
    filling = 1 - filling;
    if (!done.empty()) {
        out.Write(done);
    }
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
        std::memcpy(plain[filling].get() + held, bytes.data(), take);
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
    workers.Wait();
    out.Write(sealedNext);
    if (armor) {
        armor->Finish();
    }
    finished = true;
}

} // namespace vellora
