#pragma once

#include "cipher/RandomStream.h"

#include <cstdint>

namespace vellora {

// A run of generator steps folded into one affine map, state -> multiplier * state + increment
// (mod 2^32), so that the state any number of steps ahead is found in a few operations.
struct StepMap {
    std::uint32_t multiplier = 1;
    std::uint32_t increment = 0;

    constexpr std::uint32_t Apply(std::uint32_t state) const { return multiplier * state + increment; }

    // The map that runs `first`, then this one.
    constexpr StepMap After(StepMap first) const
    {
        return { multiplier * first.multiplier, multiplier * first.increment + increment };
    }

    // `count` steps, by repeated squaring of the one-step map.
    static constexpr StepMap Of(std::uint64_t count)
    {
        StepMap result;
        StepMap power { RandomStream::Multiplier, RandomStream::Increment };
        for (; count != 0; count >>= 1) {
            if (count & 1) {
                result = power.After(result);
            }
            power = power.After(power);
        }
        return result;
    }
};

} // namespace vellora
