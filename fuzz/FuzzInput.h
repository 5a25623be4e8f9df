#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vellora::fuzz {

// Splits one fuzzer input into fields: a length byte followed by that many bytes, then the rest.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest(reinterpret_cast<const char*>(data), size)
    {
    }

    // A field of at most 255 bytes whose length is the next byte; shorter when the input ends.
    std::string_view TakeShort()
    {
        if (rest.empty()) {
            return {};
        }
        const std::size_t length = static_cast<unsigned char>(rest.front());
        rest.remove_prefix(1);
        const std::string_view field = rest.substr(0, length);
        rest.remove_prefix(field.size());
        return field;
    }

    std::string_view Rest() const { return rest; }

private:
    std::string_view rest;
};

// Stops the run with a message when an invariant does not hold; libFuzzer keeps the input.
inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace vellora::fuzz
