#include "age/Hkdf.h"

#include <algorithm>
#include <sodium.h>
#include <stdexcept>

namespace vellora {

Secret DeriveHkdfSha256(std::span<const std::uint8_t> inputKey, std::span<const std::uint8_t> salt,
    std::string_view info, std::size_t length)
{
    constexpr std::size_t HashLength = crypto_auth_hmacsha256_BYTES;
    if (length > 255 * HashLength) {
        throw std::invalid_argument("HKDF output too long");
    }
    // The state holds key material; it lives in guarded memory with the keys.
    Secret state = Secret::OfSize(sizeof(crypto_auth_hmacsha256_state));
    auto* hmac = reinterpret_cast<crypto_auth_hmacsha256_state*>(state.MutableBytes().data());

    // An empty salt is a key of zeros, which HMAC pads to the same block as no key at all;
    // libsodium wants a pointer even for no bytes.
    const std::uint8_t noSalt = 0;
    Secret pseudoRandomKey = Secret::OfSize(HashLength);
    crypto_auth_hmacsha256_init(hmac, salt.empty() ? &noSalt : salt.data(), salt.size());
    crypto_auth_hmacsha256_update(hmac, inputKey.data(), inputKey.size());
    crypto_auth_hmacsha256_final(hmac, pseudoRandomKey.MutableBytes().data());

    Secret output = Secret::OfSize(length);
    Secret block = Secret::OfSize(HashLength);
    std::size_t done = 0;
    for (std::uint8_t counter = 1; done < length; ++counter) {
        crypto_auth_hmacsha256_init(hmac, pseudoRandomKey.Bytes().data(), HashLength);
        if (counter > 1) {
            crypto_auth_hmacsha256_update(hmac, block.Bytes().data(), HashLength);
        }
        crypto_auth_hmacsha256_update(hmac, reinterpret_cast<const unsigned char*>(info.data()), info.size());
        crypto_auth_hmacsha256_update(hmac, &counter, 1);
        crypto_auth_hmacsha256_final(hmac, block.MutableBytes().data());
        const std::size_t take = std::min(HashLength, length - done);
        std::copy_n(block.Bytes().begin(), take, output.MutableBytes().begin() + static_cast<std::ptrdiff_t>(done));
        done += take;
    }
    return output;
}

} // namespace vellora
