#pragma once

#include "age/Stanza.h"
#include "secrets/Secret.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellora {

// A public key that files are encrypted to, written "age1…".
class X25519Recipient {
public:
    using PublicKey = std::array<std::uint8_t, 32>;

    explicit X25519Recipient(const PublicKey& publicKey)
        : key(publicKey)
    {
    }
    // Raises AgeError: UnsupportedRecipientType for another kind of age recipient (post-quantum,
    // tagged), InvalidKey for anything else that is not an X25519 recipient.
    static X25519Recipient Parse(std::string_view text);

    std::string Encode() const;
    // A stanza that only this recipient's identity unwraps, with a new ephemeral share.
    Stanza Wrap(const Secret& fileKey) const;
    const PublicKey& Key() const { return key; }

    bool operator==(const X25519Recipient&) const = default;

private:
    PublicKey key;
};

} // namespace vellora
