#pragma once

#include "cipher/RandomStream.h"

#include <cstdint>
#include <string_view>

namespace vellora {

// Folds the password bytes into a key state starting from startValue and leaves the stream
// seeded with the result. Takes a bounded number of operations for any byte.
std::uint32_t DeriveKeyState(RandomStream& stream, std::uint32_t startValue, std::string_view password);

} // namespace vellora
