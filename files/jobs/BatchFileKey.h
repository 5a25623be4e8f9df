#pragma once

#include "age/WrappedFileKey.h"
#include "files/jobs/JobSettings.h"

#include <mutex>
#include <optional>

namespace vellora {

// The one file key and header of an encryption batch to age, shared by all its files so that the
// passphrase's scrypt (a second and 256 MiB, on purpose) is paid once. Made by the first file
// that needs it, on that file's thread: a batch whose files are all left out pays nothing, and a
// front end's thread never waits for it. Wiped with the batch.
class BatchFileKey {
public:
    // Raises AgeError EmptyPassphrase at once when the settings have neither recipients nor a
    // passphrase that is not empty. Keeps a reference: the settings must outlive the key.
    explicit BatchFileKey(const JobSettings& settings);
    BatchFileKey(const BatchFileKey&) = delete;
    BatchFileKey& operator=(const BatchFileKey&) = delete;

    // To the recipients, else to the passphrase; safe from several threads at once.
    const WrappedFileKey& Get();

private:
    const JobSettings& settings;
    std::once_flag made;
    std::optional<WrappedFileKey> key;
};

} // namespace vellora
