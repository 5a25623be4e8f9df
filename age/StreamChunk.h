#pragma once

#include "secrets/Secret.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vellora {

// The payload's chunks: each sealed with ChaCha20-Poly1305 under the payload key, its nonce the
// chunk's index and whether it is the last. A chunk depends on nothing but these, so that chunks
// can be sealed and opened on several threads at once.
class StreamChunk {
public:
    static constexpr std::size_t PlainSize = 64 * 1024;
    static constexpr std::size_t TagSize = 16;
    static constexpr std::size_t SealedSize = PlainSize + TagSize;
    // The random nonce that starts the payload, from which with the file key its key is derived.
    static constexpr std::size_t PayloadNonceSize = 16;

    static Secret PayloadKey(const Secret& fileKey, std::span<const std::uint8_t> payloadNonce);
    // sealed is TagSize bytes longer than plain.
    static void Seal(const Secret& payloadKey, std::uint64_t index, bool last, std::span<const std::uint8_t> plain,
        std::span<std::uint8_t> sealed);
    // False, with plain wiped, when the chunk is not this one of this payload; plain is TagSize
    // bytes shorter than sealed.
    [[nodiscard]] static bool Open(const Secret& payloadKey, std::uint64_t index, bool last,
        std::span<const std::uint8_t> sealed, std::span<std::uint8_t> plain);
};

} // namespace vellora
