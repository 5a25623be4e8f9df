#pragma once

#include "age/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vellora {

// A source read ahead, so that the header can be taken a line at a time, the file's first bytes
// looked at before they are read, and the end of the source seen before a chunk is given out.
class BufferedSource : public ByteSource {
public:
    explicit BufferedSource(ByteSource& source);

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    // The next bytes up to and including a line feed into line. False when no line feed came
    // within maxLength bytes or before the end of the source; line then holds what was read.
    bool ReadLine(std::string& line, std::size_t maxLength);
    // Up to count of the next bytes, without reading them; fewer only at the end of the source.
    std::span<const std::uint8_t> Peek(std::size_t count);

private:
    // Reads from the source until count bytes are buffered or it ends.
    void Fill(std::size_t count);

    ByteSource& source;
    std::vector<std::uint8_t> buffer;
    // The bytes held are those from start to end.
    std::size_t start = 0;
    std::size_t end = 0;
    bool ended = false;
};

} // namespace vellora
