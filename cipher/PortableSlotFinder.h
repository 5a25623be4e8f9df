#pragma once

#include "cipher/SlotEngine.h"

namespace vellora {

// The slot engine for any processor: plain C++ that compilers turn into baseline vector code.
void FindSlotsPortable(RandomStream& stream, std::span<SlotPick> picks);

} // namespace vellora
