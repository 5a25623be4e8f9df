/*
 * Opens scrypt stanzas. Unwrap has CheckStanza refuse a malformed or too costly stanza, then looks
 * for a wrap key made earlier from the same salt and work factor, derives one if there is none,
 * and opens the body with it. The cache is shared between threads and touched only under
 * cacheMutex.
 */
#include "age/PassphraseIdentity.h"

#include "age/AgeError.h"
#include "age/Base64.h"
#include "age/FileKeyWrapping.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vellora {
namespace {

// The work factor's decimal digits, no leading zero; nothing when they are not that. Any
// longer number than two digits is above every limit.
std::optional<int> WorkFactorOf(const std::string& text)
{
    if (text.empty() || text.front() == '0'
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // The length test keeps std::stoi from overflowing: "100" gives 23, which CheckStanza turns
    // into WorkFactorTooHigh, while "18" gives 18.
    return text.size() > 2 ? PassphraseIdentity::MaxWorkFactor + 1 : std::stoi(text);
}

} // namespace

PassphraseIdentity::PassphraseIdentity(Secret phrase)
    : passphrase(std::move(phrase))
{
}

void PassphraseIdentity::CheckStanza(const Stanza& stanza)
{
    if (stanza.arguments.size() != 3 || stanza.body.size() != FileKeyWrapping::BodySize) {
        throw AgeError(AgeErrorCause::HeaderMalformed);
    }
    const std::optional<std::vector<std::uint8_t>> salt = Base64::Decode(stanza.arguments[1], Base64::Padding::None);
    const std::optional<int> workFactor = WorkFactorOf(stanza.arguments[2]);
    if (!salt || salt->size() != SaltSize || !workFactor) {
        throw AgeError(AgeErrorCause::HeaderMalformed);
    }
    if (*workFactor > MaxWorkFactor) {
        throw AgeError(AgeErrorCause::WorkFactorTooHigh, stanza.arguments[2]);
    }
}

Secret PassphraseIdentity::Unwrap(const Stanza& stanza) const
{
    CheckStanza(stanza);
    // CheckStanza has decoded both values already, so neither optional can be empty here.
    const std::vector<std::uint8_t> salt = *Base64::Decode(stanza.arguments[1], Base64::Padding::None);
    const int workFactor = *WorkFactorOf(stanza.arguments[2]);
    std::optional<Secret> fileKey;
    {
        // Held through the derivation too, so a second thread with the same salt waits and then
        // finds the key instead of running scrypt again.
        const std::lock_guard lock(cacheMutex);
        auto found = std::find_if(cache.begin(), cache.end(), [&](const CachedKey& entry) {
            return entry.workFactor == workFactor && std::equal(salt.begin(), salt.end(), entry.salt.begin());
        });
        if (found == cache.end()) {
            if (cache.size() == CachedKeys) {
                cache.pop_back();
            }
            CachedKey made { {}, workFactor, FileKeyWrapping::ScryptWrapKey(passphrase, salt, workFactor) };
            std::copy(salt.begin(), salt.end(), made.salt.begin());
            cache.push_front(std::move(made));
        } else if (found != cache.begin()) {
            // Moves the found entry to the front and the ones before it back by one: A B C with C
            // found becomes C A B.
            std::rotate(cache.begin(), found, found + 1);
        }
        // Both branches leave the wanted key in front. It stays cached even when the body does not
        // open.
        fileKey = FileKeyWrapping::Open(cache.front().wrapKey, stanza.body);
    }
    if (!fileKey) {
        throw AgeError(AgeErrorCause::WrongPassphrase);
    }
    return std::move(*fileKey);
}

} // namespace vellora
