#pragma once

#include "age/ArmorWriter.h"
#include "age/ByteSink.h"
#include "age/ByteSource.h"
#include "age/ChunkWorkers.h"
#include "age/WrappedFileKey.h"
#include "secrets/Secret.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace vellora {

// Writes an age file to a sink: the header of the wrapped file key, a new payload nonce, then
// the plain bytes in sealed chunks, a window of chunks at a time. While one window is sealed on
// other threads, and the one before is written by one of them, the next is filled. A window is
// held back until a byte past it or Finish shows whether its last chunk is the file's last.
class AgeEncryptor {
public:
    enum class Form { Binary, Armored };

    AgeEncryptor(ByteSink& sink, const WrappedFileKey& key, Form form = Form::Binary);
    AgeEncryptor(const AgeEncryptor&) = delete;
    AgeEncryptor& operator=(const AgeEncryptor&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    // Writes the source's bytes to its end, read straight into the window being filled. A
    // failure of the source is raised once the write in the workers' hands has ended, and the
    // failure of that write instead, as it comes first in the file.
    void WriteFrom(ByteSource& source);
    // Seals the last chunk (empty only for an empty file) and ends the armor; nothing may be
    // written after it. An encryptor destroyed before has left an incomplete file.
    void Finish();

private:
    // Starts sealing the window being filled, its last chunk the file's last when the file ends
    // here, and writes the window sealed before it; the other window is filled next.
    void SealWindow(bool endsFile);
    void RequireUnfinished() const;

    std::unique_ptr<ArmorWriter> armor;
    ByteSink& out;
    Secret payloadKey;
    // Two windows, each with room for the byte past it, allocated once and never cleared: each
    // chunk's bytes are written before they are read.
    std::array<std::unique_ptr<std::uint8_t[]>, 2> plain;
    std::array<std::unique_ptr<std::uint8_t[]>, 2> sealed;
    std::size_t filling = 0;
    std::size_t held = 0;
    // The sealed bytes of the window in the workers' hands, written once they are done.
    std::span<const std::uint8_t> sealedNext;
    std::uint64_t index = 0;
    bool finished = false;
    // Last, so that it is destroyed first: it waits for the window in its hands.
    ChunkWorkers workers;
};

} // namespace vellora
