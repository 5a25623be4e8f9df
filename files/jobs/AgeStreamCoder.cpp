/*
 * Adapts a pair of read and write callbacks to the byte source and sink that the age classes work
 * on. Each factory sets one of the two key pointers, and Run encrypts or decrypts by whether
 * fileKey is set.
 */
#include "files/jobs/AgeStreamCoder.h"

#include "age/AgeDecryptor.h"
#include "age/ByteSink.h"
#include "age/ByteSource.h"

namespace vellora {
namespace {

class ReadSource : public ByteSource {
public:
    explicit ReadSource(const StreamRead& streamRead)
        : read(streamRead)
    {
    }
    std::size_t Read(std::span<std::uint8_t> buffer) override { return read(buffer); }

private:
    // A reference, not a copy: the callback must outlive this adapter, as Run's parameter does.
    const StreamRead& read;
};

class WriteSink : public ByteSink {
public:
    explicit WriteSink(const StreamWrite& streamWrite)
        : write(streamWrite)
    {
    }
    void Write(std::span<const std::uint8_t> data) override { write(data); }

private:
    const StreamWrite& write;
};

} // namespace

std::unique_ptr<AgeStreamCoder> AgeStreamCoder::Encryption(const WrappedFileKey& key, AgeEncryptor::Form form)
{
    return std::unique_ptr<AgeStreamCoder>(new AgeStreamCoder(&key, form, nullptr));
}

std::unique_ptr<AgeStreamCoder> AgeStreamCoder::Decryption(const DecryptionKeys& keys)
{
    // The form is only a filler here: Run reads it for an encryption alone.
    return std::unique_ptr<AgeStreamCoder>(new AgeStreamCoder(nullptr, AgeEncryptor::Form::Binary, &keys));
}

AgeStreamCoder::AgeStreamCoder(const WrappedFileKey* key, AgeEncryptor::Form form, const DecryptionKeys* keys)
    : fileKey(key)
    , encryptedForm(form)
    , decryptionKeys(keys)
{
}

bool AgeStreamCoder::Run(const StreamRead& read, const StreamWrite& write)
{
    ReadSource source(read);
    WriteSink sink(write);
    if (fileKey != nullptr) {
        AgeEncryptor encryptor(sink, *fileKey, encryptedForm);
        encryptor.WriteFrom(source);
        encryptor.Finish();
        return true;
    }
    // A null fileKey means that Decryption made this coder, so decryptionKeys is set.
    AgeDecryptor(source, *decryptionKeys).WriteTo(sink);
    return true;
}

} // namespace vellora
