/*
 * Holds an X25519 public key, reads and writes its Bech32 text, and wraps file keys for it. Wrap
 * makes a key pair for one stanza, agrees on a secret with the recipient's key, and sends the
 * public half along as the share, from which the identity reaches the same secret.
 */
#include "age/X25519Recipient.h"

#include "age/AgeError.h"
#include "age/Base64.h"
#include "age/Bech32.h"
#include "age/FileKeyWrapping.h"
#include "age/Hkdf.h"
#include "age/X25519Identity.h"

#include <algorithm>
#include <sodium.h>

namespace vellora {
namespace {

constexpr std::string_view HumanPart = "age";
// What the other age recipients' parts start with: post-quantum, tagged, plugins.
constexpr std::string_view OtherRecipientPart = "age1";
constexpr std::string_view WrapLabel = "age-encryption.org/v1/X25519";

} // namespace

X25519Recipient X25519Recipient::Parse(std::string_view text)
{
    const std::optional<Bech32::Decoded> decoded = Bech32::Decode(text);
    if (decoded && decoded->humanPart == HumanPart && decoded->data.Size() == 32) {
        PublicKey key {};
        std::copy(decoded->data.Bytes().begin(), decoded->data.Bytes().end(), key.begin());
        return X25519Recipient(key);
    }
    // Bech32 splits at the last "1", so a text such as "age1pq1…" has the human part "age1pq" and
    // lands here, while a plain "age" key of the wrong length falls through to InvalidKey.
    if (decoded && decoded->humanPart.starts_with(OtherRecipientPart)) {
        throw AgeError(AgeErrorCause::UnsupportedRecipientType, decoded->humanPart);
    }
    throw AgeError(AgeErrorCause::InvalidKey);
}

std::string X25519Recipient::Encode() const
{
    return std::string(Bech32::Encode(HumanPart, key).View());
}

Stanza X25519Recipient::Wrap(const Secret& fileKey) const
{
    // New for each stanza and wiped of any use afterwards: only its public share leaves this
    // method.
    Secret ephemeral = Secret::OfSize(crypto_scalarmult_SCALARBYTES);
    randombytes_buf(ephemeral.MutableBytes().data(), ephemeral.Size());
    PublicKey share {};
    crypto_scalarmult_base(share.data(), ephemeral.Bytes().data());
    Secret shared = Secret::OfSize(crypto_scalarmult_BYTES);
    if (crypto_scalarmult(shared.MutableBytes().data(), ephemeral.Bytes().data(), key.data()) != 0) {
        // A point of small order: no key would come of it.
        throw AgeError(AgeErrorCause::InvalidKey);
    }
    // Binds the wrap key to both the share and the recipient. X25519Identity::Unwrap must build
    // the same 64 bytes in the same order.
    std::vector<std::uint8_t> salt(share.begin(), share.end());
    salt.insert(salt.end(), key.begin(), key.end());
    const Secret wrapKey = DeriveHkdfSha256(shared.Bytes(), salt, WrapLabel);
    return Stanza { { std::string(X25519Identity::StanzaType), Base64::Encode(share, Base64::Padding::None) },
        FileKeyWrapping::Seal(wrapKey, fileKey) };
}

} // namespace vellora
