#include "cipher/KeyDerivation.h"

namespace vellora {
namespace {

constexpr std::uint32_t MultiplierInverse = 3115528533u;
static_assert(RandomStream::Multiplier * MultiplierInverse == 1u);

// The state that lies `steps` generator steps before `state`.
std::uint32_t StepBack(std::uint32_t state, unsigned steps)
{
    for (unsigned i = 0; i < steps; ++i) {
        state = (state - RandomStream::Increment) * MultiplierInverse;
    }
    return state;
}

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
            // The byte sign-extends to a count of 2^32 - (256 - byte) draws; since the period is
            // exactly 2^32, that lands where 256 - byte steps back land.
            keyState = RandomStream::DrawOf(StepBack(keyState, 256u - byte));
        }
    }
    stream.Seed(keyState);
    return keyState;
}

} // namespace vellora
