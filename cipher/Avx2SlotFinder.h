#pragma once

#include "cipher/SlotEngine.h"

namespace vellora {

// Whether this is an x86-64 processor with AVX2 that the system lets us use.
bool ProcessorRunsAvx2();

#if defined(__x86_64__)
// The slot engine for such processors, on blocks of any size.
void FindSlotsAvx2(RandomStream& stream, std::span<SlotPick> picks);
#endif

} // namespace vellora
