#pragma once

#include "age/PassphraseRecipient.h"
#include "age/X25519Recipient.h"
#include "secrets/Secret.h"

#include <span>
#include <string>

namespace vellora {

// A new file key and the header that wraps it for its recipients or its passphrase: what an
// encryption writes before the payload.
class WrappedFileKey {
public:
    // Raises std::invalid_argument without recipients.
    static WrappedFileKey ForRecipients(std::span<const X25519Recipient> recipients);
    // Raises AgeError EmptyPassphrase for an empty passphrase.
    static WrappedFileKey ForPassphrase(
        const Secret& passphrase, int workFactor = PassphraseRecipient::DefaultWorkFactor);

    // The whole header, with its MAC.
    const std::string& Header() const { return header; }
    const Secret& FileKey() const { return fileKey; }

private:
    WrappedFileKey();

    Secret fileKey;
    std::string header;
};

} // namespace vellora
