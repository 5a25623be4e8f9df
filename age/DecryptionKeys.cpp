/*
 * Finds the file key in two passes over the stanzas. The first checks their form and settles a
 * passphrase file on the spot; the second tries each identity on each stanza, and the first that
 * unwraps wins. Nothing is modified, and what the first pass noted decides which error is raised
 * when no identity fits.
 */
#include "age/DecryptionKeys.h"

#include "age/AgeError.h"

#include <string>

namespace vellora {

Secret DecryptionKeys::UnwrapFileKey(const std::vector<Stanza>& stanzas) const
{
    const std::string x25519(X25519Identity::StanzaType);
    const std::string scrypt(PassphraseIdentity::StanzaType);
    bool anyX25519 = false;
    std::string otherTypes;
    for (const Stanza& stanza : stanzas) {
        if (stanza.IsOfType(scrypt)) {
            // A passphrase file authenticates its sender only while nobody else could add a stanza.
            if (stanzas.size() != 1) {
                throw AgeError(AgeErrorCause::HeaderMalformed);
            }
            PassphraseIdentity::CheckStanza(stanza);
            if (!passphrase) {
                throw AgeError(AgeErrorCause::PassphraseNeeded);
            }
            // An scrypt stanza is settled here either way; the identities are never tried on it.
            return passphrase->Unwrap(stanza);
        }
        if (stanza.IsOfType(x25519)) {
            if (!X25519Identity::WellFormed(stanza)) {
                throw AgeError(AgeErrorCause::HeaderMalformed);
            }
            anyX25519 = true;
        } else if (otherTypes.find(stanza.arguments.front()) == std::string::npos) {
            otherTypes += (otherTypes.empty() ? "" : ", ") + stanza.arguments.front();
        }
    }
    // Starting only now means that a malformed X25519 stanza anywhere in the header raises before
    // any identity is tried.
    for (const Stanza& stanza : stanzas) {
        for (const X25519Identity& identity : identities) {
            if (std::optional<Secret> fileKey = identity.Unwrap(stanza)) {
                return std::move(*fileKey);
            }
        }
    }
    // Also the outcome for an empty list of stanzas, with no types to name.
    if (!anyX25519) {
        throw AgeError(AgeErrorCause::UnsupportedRecipientType, otherTypes);
    }
    throw AgeError(identities.empty() ? AgeErrorCause::IdentityNeeded : AgeErrorCause::NoMatchingIdentity);
}

} // namespace vellora
