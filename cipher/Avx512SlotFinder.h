#pragma once

#include "cipher/SlotEngine.h"

namespace vellora {

// Whether this is an x86-64 processor with AVX-512F and AVX-512BW (and BMI and BMI2) that the
// system lets us use.
bool ProcessorRunsAvx512();

#if defined(__x86_64__)
// The slot engine for such processors, on blocks of up to Avx512MaxBlockSize bytes.
void FindSlotsAvx512(RandomStream& stream, std::span<SlotPick> picks);
#endif

} // namespace vellora
