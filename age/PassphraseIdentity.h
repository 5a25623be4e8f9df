#pragma once

#include "age/Stanza.h"
#include "secrets/Secret.h"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>

namespace vellora {

// Opens scrypt stanzas with a passphrase. The wrap keys of the last few salts and work factors
// seen are kept, so that files encrypted together pay for scrypt once, even where the files of
// several batches come in turn (a folder that was encrypted in parts); one identity may serve
// several threads.
class PassphraseIdentity {
public:
    static constexpr std::string_view StanzaType = "scrypt";
    static constexpr std::size_t SaltSize = 16;
    // 2^22 costs some 4 GiB and several seconds: a hostile file asks no more of the machine.
    static constexpr int MaxWorkFactor = 22;

    explicit PassphraseIdentity(Secret passphrase);

    // Raises AgeError HeaderMalformed unless the stanza has three arguments, a canonical 16-byte
    // salt, a work factor of digits without a leading zero and a body of one wrapped file key;
    // WorkFactorTooHigh above MaxWorkFactor. Checked before any work is spent on it.
    static void CheckStanza(const Stanza& stanza);
    // The file key of a scrypt stanza; raises AgeError WrongPassphrase when it does not open, and
    // what CheckStanza raises.
    Secret Unwrap(const Stanza& stanza) const;

private:
    static constexpr std::size_t CachedKeys = 8;
    struct CachedKey {
        std::array<std::uint8_t, SaltSize> salt {};
        int workFactor = 0;
        Secret wrapKey;
    };

    Secret passphrase;
    mutable std::mutex cacheMutex;
    // The most recently used first.
    mutable std::deque<CachedKey> cache;
};

} // namespace vellora
