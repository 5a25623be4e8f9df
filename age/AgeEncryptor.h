#pragma once

#include "age/ArmorWriter.h"
#include "age/ByteSink.h"
#include "age/WrappedFileKey.h"
#include "cipher/Secret.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vellora {

// Writes an age file to a sink: the header of the wrapped file key, a new payload nonce, then
// the plain bytes in sealed chunks. A chunk is held back until more bytes or Finish show whether
// it is the last.
class AgeEncryptor {
public:
    enum class Form { Binary, Armored };

    AgeEncryptor(ByteSink& sink, const WrappedFileKey& key, Form form = Form::Binary);
    AgeEncryptor(const AgeEncryptor&) = delete;
    AgeEncryptor& operator=(const AgeEncryptor&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    // Seals the last chunk (empty only for an empty file) and ends the armor; nothing may be
    // written after it. An encryptor destroyed before has left an incomplete file.
    void Finish();

private:
    void SealChunk(bool last);

    std::unique_ptr<ArmorWriter> armor;
    ByteSink& out;
    Secret payloadKey;
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> sealed;
    std::uint64_t index = 0;
    bool finished = false;
};

} // namespace vellora
