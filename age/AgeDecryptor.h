#pragma once

#include "age/AgeError.h"
#include "age/ArmorReader.h"
#include "age/BufferedSource.h"
#include "age/ByteSource.h"
#include "age/DecryptionKeys.h"
#include "cipher/Secret.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vellora {

// How a file's first bytes show it: an age file, its armor, or neither.
enum class AgeEncoding { NotAge, Binary, Armored };

// Reads an age file, binary or armored: the header when made, then the payload a chunk at a
// time. A chunk is given out only once it is authenticated; whether the file ends where it
// should is known only when NextChunk has returned empty, so a caller keeps what it was given
// out of sight until then. Every failure raises AgeError.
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
    // read and authenticated to its end.
    std::span<const std::uint8_t> NextChunk();

private:
    BufferedSource input;
    AgeEncoding encoding;
    std::unique_ptr<ArmorReader> armor;
    std::unique_ptr<BufferedSource> decoded;
    // input, or the armor's decoded bytes.
    BufferedSource* payload;
    Secret payloadKey;
    // A sealed chunk and the byte after it.
    std::vector<std::uint8_t> sealed;
    bool carriesByte = false;
    std::vector<std::uint8_t> plain;
    std::uint64_t index = 0;
    bool finished = false;
    // What the chunk given out last showed about the file's end, raised by the next call.
    std::optional<AgeErrorCause> laterFailure;
};

} // namespace vellora
