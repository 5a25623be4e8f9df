#pragma once

#include "age/Stanza.h"
#include "age/X25519Recipient.h"
#include "secrets/Secret.h"

#include <optional>
#include <string_view>

namespace vellora {

// A private key that opens files encrypted to its recipient, written "AGE-SECRET-KEY-1…".
class X25519Identity {
public:
    static constexpr std::string_view StanzaType = "X25519";

    static X25519Identity Generate();
    // Raises AgeError: UnsupportedRecipientType for another kind of age identity, InvalidKey for
    // anything else that is not an X25519 identity. The text is never part of the error.
    static X25519Identity Parse(std::string_view text);

    // The uppercase Bech32 string, as identity files hold it.
    Secret Encode() const;
    const X25519Recipient& Recipient() const { return recipient; }

    // Whether an X25519 stanza is well formed: two arguments, the second a canonical 32-byte
    // share, and a body of one wrapped file key.
    static bool WellFormed(const Stanza& stanza);
    // The file key, when the stanza is an X25519 stanza for this identity. Raises AgeError
    // HeaderMalformed for a malformed X25519 stanza or a share that gives no shared secret.
    std::optional<Secret> Unwrap(const Stanza& stanza) const;

private:
    explicit X25519Identity(Secret secretKey);

    Secret secretKey;
    X25519Recipient recipient;
};

} // namespace vellora
