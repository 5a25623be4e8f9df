#pragma once

#include "age/AgeError.h"
#include "age/ArmorReader.h"
#include "age/BufferedSource.h"
#include "age/ByteSource.h"
#include "age/ChunkWorkers.h"
#include "age/DecryptionKeys.h"
#include "cipher/Secret.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace vellora {

// How a file's first bytes show it: an age file, its armor, or neither.
enum class AgeEncoding { NotAge, Binary, Armored };

// Reads an age file, binary or armored: the header when made, then the payload a window of
// chunks at a time, opened on several threads when the window holds more than a few. A chunk is
// given out only once it is authenticated, and only after every chunk before it; whether the
// file ends where it should is known only when NextChunk has returned empty, so a caller keeps
// what it was given out of sight until then. Every failure raises AgeError.
class AgeDecryptor {
public:
    // How many first bytes Recognise looks at, at most.
    static constexpr std::size_t RecognisedLength = 4096;
    static AgeEncoding Recognise(std::span<const std::uint8_t> firstBytes);

    // Reads the header, unwraps the file key with the keys and checks the header's MAC; the
    // source is then read by NextChunk alone.
    AgeDecryptor(ByteSource& source, const DecryptionKeys& keys);
    AgeDecryptor(const AgeDecryptor&) = delete;
    AgeDecryptor& operator=(const AgeDecryptor&) = delete;

    AgeEncoding Encoding() const { return encoding; }
    // The next chunk of plain text, valid until the next call; empty once the whole payload is
    // read and authenticated to its end. After a failure every call raises it again.
    std::span<const std::uint8_t> NextChunk();

private:
    // What opening one chunk showed: its plain bytes may be given out, and then or instead the
    // file fails.
    struct Opened {
        std::size_t plainSize = 0;
        bool authentic = false;
        std::optional<AgeErrorCause> failure;
    };

    // Reads the next window of chunks and opens each.
    void OpenWindow();
    Opened OpenChunk(std::uint64_t chunkIndex, bool last, std::span<const std::uint8_t> chunk,
        std::span<std::uint8_t> plainRoom) const;
    // Wipes the plain bytes held, authentic or not, and raises the file's failure.
    [[noreturn]] void Fail();

    BufferedSource input;
    AgeEncoding encoding;
    std::unique_ptr<ArmorReader> armor;
    std::unique_ptr<BufferedSource> decoded;
    // input, or the armor's decoded bytes.
    BufferedSource* payload;
    Secret payloadKey;
    ChunkWorkers workers;
    // A window of sealed chunks and the byte after it, and their plain bytes; allocated once and
    // never cleared, since each byte is read into or opened into before it is looked at.
    std::unique_ptr<std::uint8_t[]> sealed;
    std::unique_ptr<std::uint8_t[]> plain;
    std::array<Opened, ChunkWorkers::WindowChunks> opened;
    std::size_t windowChunks = 0;
    std::size_t givenOut = 0;
    bool carriesByte = false;
    // The window holds the file's last chunk.
    bool lastWindow = false;
    std::uint64_t index = 0;
    bool finished = false;
    // Raised by this call and every later one; set by the chunk given out last when it showed
    // that the file does not end where it should.
    std::optional<AgeErrorCause> failure;
};

} // namespace vellora
