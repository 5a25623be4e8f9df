/*
 * Holds an X25519 private key with the recipient computed from it, reads and writes its Bech32
 * text, and unwraps file keys. Unwrap repeats from the other side the key agreement of
 * X25519Recipient::Wrap: private key and ephemeral share give the shared secret, HKDF turns that
 * into the wrap key, and this opens the body.
 */
#include "age/X25519Identity.h"

#include "age/AgeError.h"
#include "age/Base64.h"
#include "age/Bech32.h"
#include "age/FileKeyWrapping.h"
#include "age/Hkdf.h"

#include <algorithm>
#include <sodium.h>

namespace vellora {
namespace {

constexpr std::string_view HumanPart = "age-secret-key-";
// A plugin's identities; the post-quantum ones start with HumanPart.
constexpr std::string_view PluginPart = "age-plugin-";
// Must equal the label in X25519Recipient.cpp, or the two sides derive different wrap keys.
constexpr std::string_view WrapLabel = "age-encryption.org/v1/X25519";

X25519Recipient::PublicKey PublicKeyOf(const Secret& secretKey)
{
    X25519Recipient::PublicKey key {};
    crypto_scalarmult_base(key.data(), secretKey.Bytes().data());
    return key;
}

} // namespace

// The public key is computed from the member, since key has been moved from by then; this relies
// on secretKey being declared before recipient.
X25519Identity::X25519Identity(Secret key)
    : secretKey(std::move(key))
    , recipient(PublicKeyOf(this->secretKey))
{
}

X25519Identity X25519Identity::Generate()
{
    Secret key = Secret::OfSize(crypto_scalarmult_SCALARBYTES);
    randombytes_buf(key.MutableBytes().data(), key.Size());
    return X25519Identity(std::move(key));
}

X25519Identity X25519Identity::Parse(std::string_view text)
{
    std::optional<Bech32::Decoded> decoded = Bech32::Decode(text);
    if (decoded && decoded->humanPart == HumanPart && decoded->data.Size() == crypto_scalarmult_SCALARBYTES) {
        return X25519Identity(std::move(decoded->data));
    }
    if (decoded && (decoded->humanPart.starts_with(HumanPart) || decoded->humanPart.starts_with(PluginPart))) {
        // Only the human part goes into the error, as the data part is the secret.
        throw AgeError(AgeErrorCause::UnsupportedRecipientType, decoded->humanPart);
    }
    throw AgeError(AgeErrorCause::InvalidKey);
}

Secret X25519Identity::Encode() const
{
    Secret text = Bech32::Encode(HumanPart, secretKey.Bytes());
    // Changed in place, so no second copy of the secret text is made; digits and hyphens stay as
    // they are.
    for (std::uint8_t& c : text.MutableBytes()) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<std::uint8_t>(c - 'a' + 'A');
        }
    }
    return text;
}

bool X25519Identity::WellFormed(const Stanza& stanza)
{
    if (stanza.arguments.size() != 2 || stanza.body.size() != FileKeyWrapping::BodySize) {
        return false;
    }
    const std::optional<std::vector<std::uint8_t>> share = Base64::Decode(stanza.arguments[1], Base64::Padding::None);
    return share && share->size() == crypto_scalarmult_BYTES;
}

// An empty result means the stanza is of another type or does not open with this key, so a caller
// can try the next one; a malformed X25519 stanza raises instead.
std::optional<Secret> X25519Identity::Unwrap(const Stanza& stanza) const
{
    if (!stanza.IsOfType(std::string(StanzaType))) {
        return std::nullopt;
    }
    if (!WellFormed(stanza)) {
        throw AgeError(AgeErrorCause::HeaderMalformed);
    }
    const std::vector<std::uint8_t> share = *Base64::Decode(stanza.arguments[1], Base64::Padding::None);
    Secret shared = Secret::OfSize(crypto_scalarmult_BYTES);
    // libsodium refuses the all-zero shared secret that a share of small order gives.
    if (crypto_scalarmult(shared.MutableBytes().data(), secretKey.Bytes().data(), share.data()) != 0) {
        throw AgeError(AgeErrorCause::HeaderMalformed);
    }
    // The share first, then the own public key, 64 bytes in all, in the order that
    // X25519Recipient::Wrap uses.
    std::vector<std::uint8_t> salt = share;
    salt.insert(salt.end(), recipient.Key().begin(), recipient.Key().end());
    return FileKeyWrapping::Open(DeriveHkdfSha256(shared.Bytes(), salt, WrapLabel), stanza.body);
}

} // namespace vellora
