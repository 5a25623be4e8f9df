#pragma once

#include "age/AgeError.h"
#include "age/ArmorReader.h"
#include "age/BufferedSource.h"
#include "age/ByteSink.h"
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
// chunks at a time; while one window is opened on other threads, the one before is written by
// one of them and the next is read. A chunk is written only once it is authenticated, and only
// after every chunk before it; whether the file ends where it should is known only when WriteTo
// returns, so a caller keeps what was written out of sight until then. Every failure of the
// file raises AgeError.
class AgeDecryptor {
public:
    // How many first bytes Recognise looks at, at most.
    static constexpr std::size_t RecognisedLength = 4096;
    static AgeEncoding Recognise(std::span<const std::uint8_t> firstBytes);

    // Reads the header, unwraps the file key with the keys and checks the header's MAC; the
    // source is then read by WriteTo alone.
    AgeDecryptor(ByteSource& source, const DecryptionKeys& keys);
    AgeDecryptor(const AgeDecryptor&) = delete;
    AgeDecryptor& operator=(const AgeDecryptor&) = delete;

    AgeEncoding Encoding() const { return encoding; }
    // Writes the plain text to the sink, the whole payload read and authenticated to its end. On
    // a failure of the file the sink has the chunks before it and AgeError is raised. A failure
    // of the source is raised once the write in the workers' hands has ended, and the failure of
    // that write instead. After a failure every call raises it again.
    void WriteTo(ByteSink& sink);

private:
    // What opening one chunk showed: its plain bytes may be given out, and then or instead the
    // file fails.
    struct Opened {
        std::size_t plainSize = 0;
        bool authentic = false;
        std::optional<AgeErrorCause> failure;
    };

    struct Window;

    // Reads the next window of chunks into the slot.
    void ReadWindow(std::size_t slot);
    // Starts opening each chunk of the slot's window, and writing the plain bytes of the one
    // before.
    void StartOpening(std::size_t slot, ByteSink& sink, std::span<const std::uint8_t> written);
    Opened OpenChunk(std::uint64_t chunkIndex, bool last, std::span<const std::uint8_t> chunk,
        std::span<std::uint8_t> plainRoom) const;
    // The plain bytes of the opened window that may be written, up to the first chunk that
    // fails; the failure is kept.
    std::span<const std::uint8_t> Authentic(const Window& window);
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
        // The sealed bytes read, without the byte after them.
        std::size_t sealedSize = 0;
        // The window holds the file's last chunk.
        bool last = false;
    };
    std::array<Window, 2> windows;
    bool carriesByte = false;
    std::uint64_t index = 0;
    bool finished = false;
    // Raised by this call and every later one.
    std::optional<AgeErrorCause> failure;
    // Last, so that it is destroyed first: it waits for the window in its hands.
    ChunkWorkers workers;
};

} // namespace vellora
