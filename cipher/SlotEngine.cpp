#include "cipher/SlotEngine.h"

#include "cipher/Avx2SlotFinder.h"
#include "cipher/Avx512SlotFinder.h"
#include "cipher/PortableSlotFinder.h"

#include <cassert>

namespace vellora {

bool EngineRuns(SlotEngine engine, std::size_t blockSize)
{
    switch (engine) {
    case SlotEngine::Portable:
        return true;
    case SlotEngine::Avx2:
        return ProcessorRunsAvx2();
    case SlotEngine::Avx512:
        return blockSize <= Avx512MaxBlockSize && ProcessorRunsAvx512();
    }
    return false;
}

SlotEngine FastestEngine(std::size_t blockSize)
{
    for (SlotEngine engine : { SlotEngine::Avx512, SlotEngine::Avx2 }) {
        if (EngineRuns(engine, blockSize)) {
            return engine;
        }
    }
    return SlotEngine::Portable;
}

void FindSlots(SlotEngine engine, RandomStream& stream, std::span<SlotPick> picks)
{
    assert(EngineRuns(engine, picks.size()));
#if defined(__x86_64__)
    switch (engine) {
    case SlotEngine::Avx512:
        FindSlotsAvx512(stream, picks);
        return;
    case SlotEngine::Avx2:
        FindSlotsAvx2(stream, picks);
        return;
    case SlotEngine::Portable:
        break;
    }
#endif
    FindSlotsPortable(stream, picks);
}

} // namespace vellora
