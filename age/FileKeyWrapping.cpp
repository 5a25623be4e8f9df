/*
 * Seals a 16-byte file key with ChaCha20-Poly1305 and opens it again, without associated data.
 * Seal and Open take a wrap key of 32 bytes, the length that ScryptWrapKey derives from a
 * passphrase. Seal raises on a file key of the wrong size, while Open answers a bad body with
 * nothing, so that a caller can try another key.
 */
#include "age/FileKeyWrapping.h"

#include <array>
#include <new>
#include <sodium.h>
#include <stdexcept>
#include <string_view>

namespace vellora {
namespace {

constexpr std::array<std::uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES> ZeroNonce {};
constexpr std::string_view ScryptLabel = "age-encryption.org/v1/scrypt";

} // namespace

std::vector<std::uint8_t> FileKeyWrapping::Seal(const Secret& wrapKey, const Secret& fileKey)
{
    // The cipher writes the key's length plus a 16-byte tag, so a longer key would run past the 32
    // bytes of body.
    if (fileKey.Size() != FileKeySize) {
        throw std::invalid_argument("file key size");
    }
    std::vector<std::uint8_t> body(BodySize);
    crypto_aead_chacha20poly1305_ietf_encrypt(body.data(), nullptr, fileKey.Bytes().data(), fileKey.Size(), nullptr, 0,
        nullptr, ZeroNonce.data(), wrapKey.Bytes().data());
    return body;
}

std::optional<Secret> FileKeyWrapping::Open(const Secret& wrapKey, std::span<const std::uint8_t> body)
{
    // Checked before decrypting, since the output has room for exactly 32 - 16 = 16 bytes.
    if (body.size() != BodySize) {
        return std::nullopt;
    }
    Secret fileKey = Secret::OfSize(FileKeySize);
    if (crypto_aead_chacha20poly1305_ietf_decrypt(fileKey.MutableBytes().data(), nullptr, nullptr, body.data(),
            body.size(), nullptr, 0, ZeroNonce.data(), wrapKey.Bytes().data())
        != 0) {
        return std::nullopt;
    }
    return fileKey;
}

Secret FileKeyWrapping::ScryptWrapKey(const Secret& passphrase, std::span<const std::uint8_t> salt, int workFactor)
{
    // The label goes before the salt, and the order is part of the derivation: swapped, it would
    // give another key.
    std::vector<std::uint8_t> labelledSalt(ScryptLabel.begin(), ScryptLabel.end());
    labelledSalt.insert(labelledSalt.end(), salt.begin(), salt.end());
    // Memory grows with the work factor, about 128 * 8 * 2^workFactor bytes: 18 takes 256 MiB. The
    // factor must be from 0 to 63 for the shift below to be defined.
    Secret wrapKey = Secret::OfSize(32);
    // Fails only when the memory for it cannot be had.
    if (crypto_pwhash_scryptsalsa208sha256_ll(passphrase.Bytes().data(), passphrase.Size(), labelledSalt.data(),
            labelledSalt.size(), std::uint64_t { 1 } << workFactor, 8, 1, wrapKey.MutableBytes().data(), wrapKey.Size())
        != 0) {
        throw std::bad_alloc();
    }
    return wrapKey;
}

} // namespace vellora
