/*
 * Runs whole encryptions and decryptions between a MemorySource and a MemorySink, so that the age
 * tests need no files on disk. A decryption's AgeError is turned into a value beside the bytes
 * released before it.
 */
#include "tests/age/AgeTestSupport.h"

#include "age/MemorySink.h"
#include "age/MemorySource.h"

#include <algorithm>

namespace vellora::test {

std::vector<std::uint8_t> EncryptToMemory(
    std::span<const std::uint8_t> plain, const WrappedFileKey& key, AgeEncryptor::Form form, std::size_t pieceSize)
{
    MemorySink sink;
    AgeEncryptor encryptor(sink, key, form);
    if (pieceSize == ReadFromSource) {
        MemorySource source(plain);
        encryptor.WriteFrom(source);
    }
    // The first condition also keeps a piece size of 0 out of the loop, where the position would
    // never advance.
    for (std::size_t at = 0; pieceSize != ReadFromSource && at < plain.size(); at += pieceSize) {
        encryptor.Write(plain.subspan(at, std::min(pieceSize, plain.size() - at)));
    }
    encryptor.Finish();
    return sink.Bytes();
}

Decrypted DecryptFromMemory(std::span<const std::uint8_t> file, const DecryptionKeys& keys)
{
    Decrypted result;
    MemorySink released;
    try {
        MemorySource source(file);
        AgeDecryptor decryptor(source, keys);
        decryptor.WriteTo(released);
    } catch (const AgeError& error) {
        result.failure = error.cause();
    }
    // Taken after the catch, so bytes released before a failure are kept.
    result.released = released.Bytes();
    return result;
}

} // namespace vellora::test
