/*
 * Checks the generator against fixed lists of first draws, one list for each seed.
 */
#include "cipher/RandomStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellora {
namespace {

struct SeedCase {
    std::uint32_t seed;
    std::vector<std::uint32_t> firstDraws;
};

class RandomStreamDraws : public testing::TestWithParam<SeedCase> { };

TEST_P(RandomStreamDraws, FirstDrawsAfterSeeding)
{
    RandomStream stream;
    stream.Seed(GetParam().seed);
    for (std::uint32_t expected : GetParam().firstDraws) {
        EXPECT_EQ(stream.Next(), expected);
    }
}

// Seeds 0 and 0x10000 share their low 16 bits but give different draws, so a seed cut to 16 bits
// would fail here.
INSTANTIATE_TEST_SUITE_P(KnownSeeds, RandomStreamDraws,
    testing::Values(SeedCase { 1, { 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358 } },
        SeedCase { 0, { 38, 7719, 21238 } }, SeedCase { 0x10000, { 17443, 1584, 32475 } },
        // The top bit of a seed never reaches the draw bits.
        SeedCase { 0x80000000u, { 38, 7719, 21238 } }));

} // namespace
} // namespace vellora
