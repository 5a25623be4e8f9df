/*
 * Draws a random file key, has each recipient or the passphrase wrap it into a stanza, and writes
 * the header from the stanzas and the key. The private constructor makes only the key, so the two
 * factories are what fill in the header.
 */
#include "age/WrappedFileKey.h"

#include "age/AgeHeader.h"
#include "age/FileKeyWrapping.h"
#include "age/PassphraseRecipient.h"

#include <sodium.h>
#include <stdexcept>
#include <vector>

namespace vellora {

WrappedFileKey::WrappedFileKey()
    : fileKey(Secret::OfSize(FileKeyWrapping::FileKeySize))
{
    randombytes_buf(fileKey.MutableBytes().data(), fileKey.Size());
}

WrappedFileKey WrappedFileKey::ForRecipients(std::span<const X25519Recipient> recipients)
{
    if (recipients.empty()) {
        throw std::invalid_argument("no recipients");
    }
    WrappedFileKey wrapped;
    std::vector<Stanza> stanzas;
    for (const X25519Recipient& recipient : recipients) {
        stanzas.push_back(recipient.Wrap(wrapped.fileKey));
    }
    // The header needs the file key besides the stanzas, so it is written once all of them are
    // made.
    wrapped.header = AgeHeader::Write(stanzas, wrapped.fileKey);
    return wrapped;
}

WrappedFileKey WrappedFileKey::ForPassphrase(const Secret& passphrase, int workFactor)
{
    // Made first, so that an empty passphrase or a bad work factor raises before a file key is
    // drawn.
    const PassphraseRecipient recipient(passphrase, workFactor);
    WrappedFileKey wrapped;
    wrapped.header = AgeHeader::Write({ recipient.Wrap(wrapped.fileKey) }, wrapped.fileKey);
    return wrapped;
}

} // namespace vellora
