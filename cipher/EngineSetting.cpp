/*
 * Turns an environment variable's text into a forced engine or a refusal text, never both, and
 * chooses each block's engine from that one result.
 */
#include "cipher/EngineSetting.h"

#include "texts/UserTexts.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace vellora {
namespace {

constexpr std::array<std::pair<std::string_view, SlotEngine>, 3> EngineNames { {
    { "portable", SlotEngine::Portable },
    { "avx2", SlotEngine::Avx2 },
    { "avx512", SlotEngine::Avx512 },
} };

} // namespace

EngineSetting::EngineSetting(const char* value)
{
    // A string_view must not be built from a null pointer, so null is treated as empty.
    const std::string_view name = value != nullptr ? value : "";
    if (name.empty()) {
        return;
    }
    for (const auto& [engineName, engine] : EngineNames) {
        // The match is exact and case-sensitive: "AVX2" falls through to the unknown-engine
        // refusal.
        if (name == engineName) {
            // Any block size: whether the processor has the instructions at all.
            if (EngineRuns(engine, 1)) {
                forced = engine;
            } else {
                refusal = FillText(UserTexts::EngineNotRunHere, { name });
            }
            return;
        }
    }
    refusal = FillText(UserTexts::UnknownEngine, { name });
}

const EngineSetting& EngineSetting::OfProcess()
{
    static const EngineSetting setting(std::getenv(Variable));
    return setting;
}

SlotEngine ChosenEngine(std::size_t blockSize)
{
    const std::optional<SlotEngine> forced = EngineSetting::OfProcess().Forced();
    // The constructor tried size 1 only, so the actual size is checked here: with avx512 forced,
    // 5000 bytes exceed its 4096 and FastestEngine decides.
    return forced && EngineRuns(*forced, blockSize) ? *forced : FastestEngine(blockSize);
}

} // namespace vellora
