#include "files/ShredFile.h"

#include "files/PosixFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unistd.h>

namespace vellora {

bool ShredFile(const std::string& path)
{
    constexpr std::size_t ChunkSize = 4096;
    constexpr std::uint8_t FillByte = 0xFE;

    // A link is refused rather than followed: the user chose the link, not a file somewhere else.
    PosixFile file = PosixFile::OpenExisting(path, PosixFile::Access::ReadWrite, PosixFile::Links::Refuse);
    std::uint64_t left = static_cast<std::uint64_t>(file.Status().st_size);
    std::array<std::uint8_t, ChunkSize> chunk;
    chunk.fill(FillByte);
    while (left > 0) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, ChunkSize));
        file.Write(std::span(chunk.data(), count));
        left -= count;
    }
    // On the disk before the name goes, or the old bytes could outlive the deletion.
    file.Sync();
    file.Close();
    return unlink(path.c_str()) == 0;
}

} // namespace vellora
