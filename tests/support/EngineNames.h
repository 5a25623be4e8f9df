#pragma once

#include "cipher/SlotEngine.h"

#include <array>
#include <string>

namespace vellora::test {

// Every slot engine, whether or not this processor runs it.
inline constexpr std::array AllEngines { SlotEngine::Portable, SlotEngine::Avx2, SlotEngine::Avx512 };

// The engine's name in test names and messages: "Portable", "Avx2", "Avx512".
std::string EngineName(SlotEngine engine);

} // namespace vellora::test
