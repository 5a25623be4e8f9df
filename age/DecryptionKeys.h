#pragma once

#include "age/PassphraseIdentity.h"
#include "age/Stanza.h"
#include "age/X25519Identity.h"
#include "secrets/Secret.h"

#include <optional>
#include <vector>

namespace vellora {

// What a decryption may open files with: identities, a passphrase, or both. One set may serve
// several files, and several threads at once.
class DecryptionKeys {
public:
    void Add(X25519Identity identity) { identities.push_back(std::move(identity)); }
    void SetPassphrase(Secret phrase) { passphrase.emplace(std::move(phrase)); }

    // The file key that one of the keys unwraps from a header's stanzas. Raises AgeError saying
    // why none does: HeaderMalformed (a malformed stanza of a known type, an scrypt stanza beside
    // another), WorkFactorTooHigh, PassphraseNeeded, WrongPassphrase, IdentityNeeded,
    // NoMatchingIdentity, or UnsupportedRecipientType when no stanza is of a type opened here.
    Secret UnwrapFileKey(const std::vector<Stanza>& stanzas) const;

private:
    std::vector<X25519Identity> identities;
    std::optional<PassphraseIdentity> passphrase;
};

} // namespace vellora
