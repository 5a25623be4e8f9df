#pragma once

#include "age/ByteSource.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vellora {

// Bytes held in memory by the caller, read once from the start; they must outlive the source.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes)
        : remaining(bytes)
    {
    }
    explicit MemorySource(std::string_view text)
        : remaining(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())
    {
    }

    std::size_t Read(std::span<std::uint8_t> buffer) override
    {
        const std::size_t count = std::min(buffer.size(), remaining.size());
        if (count > 0) {
            std::memcpy(buffer.data(), remaining.data(), count);
        }
        remaining = remaining.subspan(count);
        return count;
    }

private:
    std::span<const std::uint8_t> remaining;
};

} // namespace vellora
