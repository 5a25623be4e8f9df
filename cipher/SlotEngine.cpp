#include "cipher/SlotEngine.h"

#include "cipher/Avx512SlotFinder.h"
#include "cipher/PortableSlotFinder.h"

#include <cassert>

namespace vellora {

bool EngineRuns(SlotEngine engine, std::size_t blockSize)
{
    switch (engine) {
    case SlotEngine::Portable:
        return true;
    case SlotEngine::Avx512:
        return blockSize <= Avx512MaxBlockSize && ProcessorRunsAvx512();
    }
    return false;
}

SlotEngine FastestEngine(std::size_t blockSize)
{
    return EngineRuns(SlotEngine::Avx512, blockSize) ? SlotEngine::Avx512 : SlotEngine::Portable;
}

void FindSlots(SlotEngine engine, RandomStream& stream, std::span<SlotPick> picks)
{
    assert(EngineRuns(engine, picks.size()));
#if defined(__x86_64__)
    if (engine == SlotEngine::Avx512) {
        FindSlotsAvx512(stream, picks);
        return;
    }
#endif
    FindSlotsPortable(stream, picks);
}

} // namespace vellora
