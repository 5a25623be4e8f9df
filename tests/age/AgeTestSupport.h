#pragma once

#include "age/AgeDecryptor.h"
#include "age/AgeEncryptor.h"
#include "age/AgeError.h"
#include "age/DecryptionKeys.h"
#include "age/WrappedFileKey.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vellora::test {

// The piece size that has the encryptor read the plain bytes from a source instead.
constexpr std::size_t ReadFromSource = 0;

// An age file in memory, the plain bytes written in pieces of the given size.
std::vector<std::uint8_t> EncryptToMemory(std::span<const std::uint8_t> plain, const WrappedFileKey& key,
    AgeEncryptor::Form form = AgeEncryptor::Form::Binary, std::size_t pieceSize = 10000);

// What a decryption handed out, and the cause it then failed with, if it did.
struct Decrypted {
    std::vector<std::uint8_t> released;
    std::optional<AgeErrorCause> failure;
};
Decrypted DecryptFromMemory(std::span<const std::uint8_t> file, const DecryptionKeys& keys);

} // namespace vellora::test
