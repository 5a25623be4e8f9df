#pragma once

#include "age/ArmorWriter.h"
#include "age/ByteSink.h"
#include "age/ChunkWorkers.h"
#include "age/WrappedFileKey.h"
#include "cipher/Secret.h"

#include <cstdint>
#include <memory>
#include <span>

namespace vellora {

// Writes an age file to a sink: the header of the wrapped file key, a new payload nonce, then
// the plain bytes in sealed chunks, a window of chunks at a time, sealed on several threads when
// the window holds more than a few. A window is held back until more bytes or Finish show whether
// its last chunk is the file's last.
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
    // Seals the chunks of the window and writes them; the last of them is the file's last when
    // the file ends here.
    void SealWindow(bool endsFile);

    std::unique_ptr<ArmorWriter> armor;
    ByteSink& out;
    Secret payloadKey;
    // Allocated once, never cleared: each chunk's bytes are written before they are read.
    std::unique_ptr<std::uint8_t[]> plain;
    std::size_t held = 0;
    std::unique_ptr<std::uint8_t[]> sealed;
    ChunkWorkers workers;
    std::uint64_t index = 0;
    bool finished = false;
};

} // namespace vellora
