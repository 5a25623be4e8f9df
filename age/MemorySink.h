#pragma once

#include "age/ByteSink.h"

#include <string>
#include <vector>

namespace vellora {

// Collects what is written in memory, for texts (the clipboard) and tests.
class MemorySink : public ByteSink {
public:
    void Write(std::span<const std::uint8_t> data) override { written.insert(written.end(), data.begin(), data.end()); }

    const std::vector<std::uint8_t>& Bytes() const { return written; }
    std::string Text() const { return { written.begin(), written.end() }; }

private:
    std::vector<std::uint8_t> written;
};

} // namespace vellora
