#pragma once

#include "age/AgeError.h"
#include "age/ArmorReader.h"
#include "age/BufferedSource.h"
#include "age/ByteSource.h"
#include "age/ChunkWorkers.h"
#include "age/DecryptionKeys.h"
#include "secrets/Secret.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace vellora {

// How a file's first bytes show it: an age file, its armor, or neither.
enum class AgeEncoding { NotAge, Binary, Armored };

// Reads an age file, binary or armored: the header when made, then the payload a window of
// chunks at a time; while one window is given out, the next is read and opened on other threads.
// A chunk is given out only once it is authenticated, and only after every chunk before it; whether the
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

    // Reads the next window of chunks into the slot and starts opening each.
    void ReadWindow(std::size_t slot);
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
    // Two windows, each of sealed chunks and the byte after them, and their plain bytes, with
    // what opening each chunk showed; allocated once and never cleared, since each byte is read
    // into or opened into before it is looked at.
    struct Window {
        std::unique_ptr<std::uint8_t[]> sealed;
        std::unique_ptr<std::uint8_t[]> plain;
        std::array<Opened, ChunkWorkers::WindowChunks> opened;
        std::size_t chunks = 0;
        // The window holds the file's last chunk.
        bool last = false;
    };
    std::array<Window, 2> windows;
    // The window given out, and how many of its chunks are.
    std::size_t current = 1;
    std::size_t givenOut = 0;
    // The other window is read and in the workers' hands.
    bool readAhead = false;
    bool carriesByte = false;
    std::uint64_t index = 0;
    bool finished = false;
    // Raised by this call and every later one; set by the chunk given out last when it showed
    // that the file does not end where it should.
    std::optional<AgeErrorCause> failure;
    // Last, so that it is destroyed first: it waits for the window in its hands.
    ChunkWorkers workers;
};

} // namespace vellora
