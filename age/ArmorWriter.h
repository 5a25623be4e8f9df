#pragma once

#include "age/ByteSink.h"

#include <cstdint>
#include <vector>

namespace vellora {

// Writes an age file in its armor: the BEGIN line, 64 base64 characters a line, the last one
// padded, the END line, each ending in LF.
class ArmorWriter : public ByteSink {
public:
    explicit ArmorWriter(ByteSink& sink);

    void Write(std::span<const std::uint8_t> data) override;
    // Writes the last line and the END line.
    void Finish();

private:
    void WriteLine(std::span<const std::uint8_t> bytes);

    ByteSink& sink;
    std::vector<std::uint8_t> pending;
};

} // namespace vellora
