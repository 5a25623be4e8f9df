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
    , plain { std::make_unique_for_overwrite<std::uint8_t[]>(WindowPlainSize + 1),
        std::make_unique_for_overwrite<std::uint8_t[]>(WindowPlainSize + 1) }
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
    const std::size_t size = std::min(held, WindowPlainSize);
    const std::size_t chunks = std::max<std::size_t>(1, (size + StreamChunk::PlainSize - 1) / StreamChunk::PlainSize);
    const std::uint8_t* from = plain[filling].get();
    std::uint8_t* to = sealed[filling].get();
    workers.Wait();
    const std::span<const std::uint8_t> done = sealedNext;
    // Step 0 writes the window sealed before, so that the write overlaps the sealing of this one
    // and the reading of the next; the others seal a chunk each.
    workers.Start(chunks + 1, [this, done, from, to, size, chunks, endsFile, first = index](std::size_t step) {
        if (step == 0) {
            if (!done.empty()) {
                out.Write(done);
            }
            return;
        }
        const std::size_t at = step - 1;
        const std::size_t start = at * StreamChunk::PlainSize;
        const std::size_t length = std::min(StreamChunk::PlainSize, size - start);
        StreamChunk::Seal(payloadKey, first + at, endsFile && at + 1 == chunks, { from + start, length },
            { to + at * StreamChunk::SealedSize, length + StreamChunk::TagSize });
    });
    sealedNext = { to, size + chunks * StreamChunk::TagSize };
    index += chunks;
    const std::size_t sealedWindow = filling;
    filling = 1 - filling;
    held = 0;
    // The byte that showed that the file goes on starts the next window.
    if (!endsFile) {
        plain[filling][0] = plain[sealedWindow][WindowPlainSize];
        held = 1;
    }
}

void AgeEncryptor::RequireUnfinished() const
{
    if (finished) {
        throw std::logic_error("written after Finish");
    }
}

void AgeEncryptor::Write(std::span<const std::uint8_t> bytes)
{
    RequireUnfinished();
    while (!bytes.empty()) {
        const std::size_t take = std::min(WindowPlainSize + 1 - held, bytes.size());
        std::memcpy(plain[filling].get() + held, bytes.data(), take);
        held += take;
        bytes = bytes.subspan(take);
        if (held > WindowPlainSize) {
            SealWindow(false);
        }
    }
}

void AgeEncryptor::WriteFrom(ByteSource& source)
{
    RequireUnfinished();
    for (;;) {
        const std::size_t wanted = WindowPlainSize + 1 - held;
        std::size_t count = 0;
        try {
            count = source.Read({ plain[filling].get() + held, wanted });
        } catch (...) {
            // The write in the workers' hands is of bytes before these, and its failure comes
            // first; the window sealed since is dropped, since the source may have failed with a
            // stop, after which nothing more is written.
            workers.Wait();
            throw;
        }
        held += count;
        if (held > WindowPlainSize) {
            SealWindow(false);
        } else if (count < wanted) {
            return;
        }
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
