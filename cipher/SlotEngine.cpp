/*
 * Chooses among the slot engines and hands a block to the chosen one. EngineRuns alone decides
 * what may run: FastestEngine consults it while picking, and FindSlots consults it again before
 * passing on the stream and the picks.
 */
#include "cipher/SlotEngine.h"

#include "cipher/Avx2SlotFinder.h"
#include "cipher/Avx512SlotFinder.h"
#include "cipher/BlockScrambler.h"
#include "cipher/PortableSlotFinder.h"

#include <stdexcept>
#include <string>

namespace vellora {

bool EngineRuns(SlotEngine engine, std::size_t blockSize)
{
    if (blockSize == 0 || blockSize > MaxBlockSize) {
        return false;
    }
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
    // Tried from the fastest down; a block of 4097 bytes is over Avx512MaxBlockSize, so it gets
    // Avx2 or Portable.
    for (SlotEngine engine : { SlotEngine::Avx512, SlotEngine::Avx2 }) {
        if (EngineRuns(engine, blockSize)) {
            return engine;
        }
    }
    // Also the answer for a size of 0 or above MaxBlockSize, which FindSlots then refuses.
    return SlotEngine::Portable;
}

void FindSlots(SlotEngine engine, RandomStream& stream, std::span<SlotPick> picks)
{
    // Checked in every build, once a block: the engines' tables hold only the sizes they run, and
    // another processor's instructions would end the program.
    if (!EngineRuns(engine, picks.size())) {
        throw std::invalid_argument(
            "the slot engine does not run blocks of " + std::to_string(picks.size()) + " bytes on this processor");
    }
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
