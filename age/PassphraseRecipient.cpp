/*
 * Wraps a file key under a passphrase: each call draws a new salt, derives the wrap key with
 * scrypt and writes salt and work factor into the stanza, from which PassphraseIdentity derives
 * the same key.
 */
#include "age/PassphraseRecipient.h"

#include "age/AgeError.h"
#include "age/Base64.h"
#include "age/FileKeyWrapping.h"
#include "age/PassphraseIdentity.h"

#include <array>
#include <sodium.h>
#include <stdexcept>
#include <string>

namespace vellora {

PassphraseRecipient::PassphraseRecipient(const Secret& phrase, int logWorkFactor)
    : passphrase(phrase)
    , workFactor(logWorkFactor)
{
    if (passphrase.Empty()) {
        throw AgeError(AgeErrorCause::EmptyPassphrase);
    }
    // The range is what PassphraseIdentity accepts: 0 would be written as "0", which it refuses as
    // malformed, and 23 is above its limit.
    if (workFactor < 1 || workFactor > PassphraseIdentity::MaxWorkFactor) {
        throw std::invalid_argument("scrypt work factor");
    }
}

Stanza PassphraseRecipient::Wrap(const Secret& fileKey) const
{
    std::array<std::uint8_t, PassphraseIdentity::SaltSize> salt {};
    randombytes_buf(salt.data(), salt.size());
    const Secret wrapKey = FileKeyWrapping::ScryptWrapKey(passphrase, salt, workFactor);
    return Stanza { { std::string(PassphraseIdentity::StanzaType), Base64::Encode(salt, Base64::Padding::None),
                        std::to_string(workFactor) },
        FileKeyWrapping::Seal(wrapKey, fileKey) };
}

} // namespace vellora
