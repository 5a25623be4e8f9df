#include "cipher/SlotDivisor.h"

#include "cipher/BlockScrambler.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vellora {
namespace {

constexpr std::uint32_t DrawCount = 1u << 15;

// Every block size the engines divide by, against every draw the generator yields: the
// multiplication must give the same remainder as the division, with no exception left to a sample.
TEST(SlotDivisor, RemainderEqualsTheDivisionsForEverySizeAndEveryDraw)
{
    for (std::uint32_t n = 1; n <= MaxBlockSize; ++n) {
        const SlotDivisor divisor(n);
        std::uint32_t wrong = 0;
        for (std::uint32_t draw = 0; draw < DrawCount; ++draw) {
            wrong += divisor.Remainder(static_cast<std::uint16_t>(draw)) != draw % n;
        }
        if (wrong != 0) {
            std::uint32_t first = 0;
            while (divisor.Remainder(static_cast<std::uint16_t>(first)) == first % n) {
                ++first;
            }
            ADD_FAILURE() << "size " << n << ": " << wrong << " draws wrong, the first " << first << " gives "
                          << divisor.Remainder(static_cast<std::uint16_t>(first)) << " for " << first % n;
        }
    }
}

} // namespace
} // namespace vellora
