#include "cipher/KeyDerivation.h"

#include "cipher/StepMap.h"

#include <array>

namespace vellora {
namespace {

// A byte from 0x80 up, read as a signed number and widened, asks for 2^32 - 256 + byte draws.
// Each such run is one affine map, worked out once here, so the byte costs one multiply-add.
constexpr auto HighByteRuns = [] {
    std::array<StepMap, 0x80> runs;
    for (std::uint32_t byte = 0x80; byte <= 0xFF; ++byte) {
        runs[byte - 0x80] = StepMap::Of((std::uint64_t { 1 } << 32) - 256 + byte);
    }
    return runs;
}();

} // namespace

std::uint32_t DeriveKeyState(RandomStream& stream, std::uint32_t startValue, std::string_view password)
{
    std::uint32_t keyState = startValue;
    for (char character : password) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x80) {
            stream.Seed(keyState);
            for (unsigned i = 0; i < byte; ++i) {
                keyState = stream.Next();
            }
        } else {
            keyState = RandomStream::DrawOf(HighByteRuns[byte - 0x80].Apply(keyState));
        }
    }
    stream.Seed(keyState);
    return keyState;
}

} // namespace vellora
