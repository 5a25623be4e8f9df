#include "age/AgeEncryptor.h"

#include "age/StreamChunk.h"

#include <algorithm>
#include <array>
#include <sodium.h>
#include <stdexcept>

namespace vellora {

AgeEncryptor::AgeEncryptor(ByteSink& sink, const WrappedFileKey& key, Form form)
    : armor(form == Form::Armored ? std::make_unique<ArmorWriter>(sink) : nullptr)
    , out(armor ? static_cast<ByteSink&>(*armor) : sink)
{
    std::array<std::uint8_t, StreamChunk::PayloadNonceSize> nonce {};
    randombytes_buf(nonce.data(), nonce.size());
    payloadKey = StreamChunk::PayloadKey(key.FileKey(), nonce);
    const std::string& header = key.Header();
    out.Write({ reinterpret_cast<const std::uint8_t*>(header.data()), header.size() });
    out.Write(nonce);
    plain.reserve(StreamChunk::PlainSize);
    sealed.resize(StreamChunk::SealedSize);
}

void AgeEncryptor::SealChunk(bool last)
{
    const std::span<std::uint8_t> chunk = std::span(sealed).first(plain.size() + StreamChunk::TagSize);
    StreamChunk::Seal(payloadKey, index++, last, plain, chunk);
    out.Write(chunk);
    plain.clear();
}

void AgeEncryptor::Write(std::span<const std::uint8_t> bytes)
{
    if (finished) {
        throw std::logic_error("written after Finish");
    }
    while (!bytes.empty()) {
        if (plain.size() == StreamChunk::PlainSize) {
            SealChunk(false);
        }
        const std::size_t take = std::min(StreamChunk::PlainSize - plain.size(), bytes.size());
        plain.insert(plain.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
        bytes = bytes.subspan(take);
    }
}

void AgeEncryptor::Finish()
{
    if (finished) {
        return;
    }
    SealChunk(true);
    if (armor) {
        armor->Finish();
    }
    finished = true;
}

} // namespace vellora
