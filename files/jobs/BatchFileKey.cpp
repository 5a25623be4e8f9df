/*
 * The constructor's check lets Get dereference the passphrase without testing it when there are no
 * recipients.
 */
#include "files/jobs/BatchFileKey.h"

#include "age/AgeError.h"

namespace vellora {

BatchFileKey::BatchFileKey(const JobSettings& jobSettings)
    : settings(jobSettings)
{
    if (settings.recipients.empty() && (!settings.passphrase || settings.passphrase->Empty())) {
        throw AgeError(AgeErrorCause::EmptyPassphrase);
    }
}

const WrappedFileKey& BatchFileKey::Get()
{
    // If making the key throws, the flag stays unset and the next call tries again.
    std::call_once(made, [this] {
        key.emplace(settings.recipients.empty() ? WrappedFileKey::ForPassphrase(*settings.passphrase)
                                                : WrappedFileKey::ForRecipients(settings.recipients));
    });
    return *key;
}

} // namespace vellora
