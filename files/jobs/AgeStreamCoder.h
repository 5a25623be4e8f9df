#pragma once

#include "age/AgeEncryptor.h"
#include "age/DecryptionKeys.h"
#include "age/WrappedFileKey.h"
#include "files/jobs/StreamCoder.h"

#include <memory>

namespace vellora {

// The age format as a stream, binary or armored. Decryption writes each chunk only once it is
// authenticated, and only after every chunk before it: on a failure a reader of the output has
// the chunks before it. Every failure, a wrong passphrase among them, raises AgeError, so Run
// never returns false.
class AgeStreamCoder : public StreamCoder {
public:
    // The key must outlive the coder.
    static std::unique_ptr<AgeStreamCoder> Encryption(const WrappedFileKey& key, AgeEncryptor::Form form);
    // The keys must outlive the coder; the input may be binary or armored.
    static std::unique_ptr<AgeStreamCoder> Decryption(const DecryptionKeys& keys);

    bool Run(const StreamRead& read, const StreamWrite& write) override;

private:
    AgeStreamCoder(const WrappedFileKey* key, AgeEncryptor::Form form, const DecryptionKeys* keys);

    // Set for an encryption, else decryptionKeys.
    const WrappedFileKey* fileKey;
    AgeEncryptor::Form encryptedForm;
    const DecryptionKeys* decryptionKeys;
};

} // namespace vellora
