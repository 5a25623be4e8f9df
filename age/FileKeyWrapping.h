#pragma once

#include "secrets/Secret.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vellora {

// What the X25519 and scrypt stanzas share: the file key sealed under a wrap key with the
// all-zero nonce (each wrap key seals one file key only), and scrypt's wrap key.
class FileKeyWrapping {
public:
    static constexpr std::size_t FileKeySize = 16;
    // A wrapped file key: the key and its tag.
    static constexpr std::size_t BodySize = 32;

    static std::vector<std::uint8_t> Seal(const Secret& wrapKey, const Secret& fileKey);
    // Nothing when the body was not sealed under this wrap key.
    static std::optional<Secret> Open(const Secret& wrapKey, std::span<const std::uint8_t> body);
    // scrypt with N = 2^workFactor, r = 8, p = 1 over the passphrase and the age format's salt.
    static Secret ScryptWrapKey(const Secret& passphrase, std::span<const std::uint8_t> salt, int workFactor);
};

} // namespace vellora
