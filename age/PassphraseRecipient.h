#pragma once

#include "age/Stanza.h"
#include "secrets/Secret.h"

namespace vellora {

// Wraps file keys under a passphrase, in the scrypt stanza that must be a header's only one.
class PassphraseRecipient {
public:
    // About a second and 256 MiB, as age itself chooses.
    static constexpr int DefaultWorkFactor = 18;

    // Raises AgeError EmptyPassphrase for an empty passphrase. Keeps a reference: the
    // passphrase must outlive the recipient.
    explicit PassphraseRecipient(const Secret& passphrase, int workFactor = DefaultWorkFactor);

    // A stanza with a new salt.
    Stanza Wrap(const Secret& fileKey) const;

private:
    const Secret& passphrase;
    int workFactor;
};

} // namespace vellora
