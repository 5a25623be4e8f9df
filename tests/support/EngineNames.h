#pragma once

#include "cipher/SlotEngine.h"

#include <array>
#include <ostream>
#include <string>

namespace vellora::test {

// Every slot engine, whether or not this processor runs it.
inline constexpr std::array AllEngines { SlotEngine::Portable, SlotEngine::Avx2, SlotEngine::Avx512 };

// The engine's name in test names and messages: "Portable", "Avx2", "Avx512".
std::string EngineName(SlotEngine engine);

} // namespace vellora::test

namespace vellora {

// How GoogleTest prints an engine that is a test's parameter (found by argument-dependent lookup).
void PrintTo(SlotEngine engine, std::ostream* out);

} // namespace vellora
