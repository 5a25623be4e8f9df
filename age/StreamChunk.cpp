/*
 * Derives the payload key and seals or opens single chunks with it. The functions keep no state:
 * the caller supplies index and last flag, and both go into the nonce, so a chunk opens only at
 * the position and with the flag it was sealed with.
 */
#include "age/StreamChunk.h"

#include "age/Hkdf.h"

#include <array>
#include <sodium.h>
#include <stdexcept>

namespace vellora {
namespace {

using ChunkNonce = std::array<std::uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES>;

// Eleven bytes of big-endian index, then the last-chunk flag.
ChunkNonce NonceOf(std::uint64_t index, bool last)
{
    // Index 258 as the last chunk gives 1 in byte 9, 2 in byte 10 and 1 in byte 11; bytes 0 to 2
    // stay zero, as the index has only eight bytes.
    ChunkNonce nonce {};
    for (std::size_t i = 0; i < 8; ++i) {
        nonce[10 - i] = static_cast<std::uint8_t>(index >> (8 * i));
    }
    nonce[11] = last ? 1 : 0;
    return nonce;
}

} // namespace

Secret StreamChunk::PayloadKey(const Secret& fileKey, std::span<const std::uint8_t> payloadNonce)
{
    return DeriveHkdfSha256(fileKey.Bytes(), payloadNonce, "payload");
}

void StreamChunk::Seal(const Secret& payloadKey, std::uint64_t index, bool last, std::span<const std::uint8_t> plain,
    std::span<std::uint8_t> sealed)
{
    // A plain text shorter than PlainSize is accepted, and the tag adds 16 bytes whatever its
    // length. One key must never seal two different chunks with the same index and flag, as they
    // would share a nonce.
    if (sealed.size() != plain.size() + TagSize || plain.size() > PlainSize) {
        throw std::invalid_argument("chunk sizes");
    }
    const ChunkNonce nonce = NonceOf(index, last);
    crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data(), nullptr, plain.data(), plain.size(), nullptr, 0, nullptr,
        nonce.data(), payloadKey.Bytes().data());
}

bool StreamChunk::Open(const Secret& payloadKey, std::uint64_t index, bool last, std::span<const std::uint8_t> sealed,
    std::span<std::uint8_t> plain)
{
    if (sealed.size() < TagSize || plain.size() != sealed.size() - TagSize) {
        throw std::invalid_argument("chunk sizes");
    }
    const ChunkNonce nonce = NonceOf(index, last);
    return crypto_aead_chacha20poly1305_ietf_decrypt(plain.data(), nullptr, nullptr, sealed.data(), sealed.size(),
               nullptr, 0, nonce.data(), payloadKey.Bytes().data())
        == 0;
}

} // namespace vellora
