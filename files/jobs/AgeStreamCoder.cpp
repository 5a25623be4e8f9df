#include "files/jobs/AgeStreamCoder.h"

#include "age/AgeDecryptor.h"
#include "age/ByteSink.h"
#include "age/ByteSource.h"
#include "files/jobs/ChunkPipeline.h"

#include <vector>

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
    if (fileKey != nullptr) {
        WriteSink sink(write);
        AgeEncryptor encryptor(sink, *fileKey, encryptedForm);
        std::vector<std::uint8_t> buffer(ChunkPipeline::ChunkSize);
        for (std::size_t count = read(buffer); count > 0; count = read(buffer)) {
            encryptor.Write(std::span(buffer).first(count));
            if (count < buffer.size()) {
                break;
            }
        }
        encryptor.Finish();
        return true;
    }
    ReadSource source(read);
    AgeDecryptor decryptor(source, *decryptionKeys);
    for (std::span<const std::uint8_t> chunk = decryptor.NextChunk(); !chunk.empty(); chunk = decryptor.NextChunk()) {
        write(chunk);
    }
    return true;
}

} // namespace vellora
