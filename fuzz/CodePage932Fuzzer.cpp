// Arbitrary bytes both ways through the code page 932 conversions: no crash, and a text that
// converts comes back as itself or as an alias of each character, which then stays put.
#include "fuzz/FuzzInput.h"
#include "texts/CodePage932.h"

#include <string>

using namespace vellora;
using vellora::fuzz::Require;

namespace {

// Code points in valid UTF-8: every byte that is no continuation byte starts one.
std::size_t CodePointCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char byte : utf8) {
        count += (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string decoded = FromCodePage932(bytes);
    Require(decoded.size() <= 3 * bytes.size(), "each byte gives at most one character");

    try {
        const std::string encoded = ToCodePage932(bytes);
        const std::string back = FromCodePage932(encoded);
        Require(CodePointCount(back) == CodePointCount(bytes), "each character comes back as one character");
        // An alias converts to the bytes of its first spelling, so a second trip changes nothing.
        Require(ToCodePage932(back) == encoded, "a converted text converts to the same bytes again");
        Require(FromCodePage932(ToCodePage932(back)) == back, "the first trip reaches a fixed point");
    } catch (const CodePage932Error&) {
    }
    return 0;
}
