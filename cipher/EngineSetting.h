#pragma once

#include "cipher/SlotEngine.h"

#include <optional>
#include <string>
#include <string_view>

namespace vellora {

// The engine that the environment variable VELLORA_ENGINE forces: "portable", "avx2" or "avx512",
// for measuring the engines and for telling them apart when one is in doubt. Unset or empty, the
// processor decides. A name that is not an engine's, or an engine that this processor lacks, is
// refused: the programs say so and end at start instead of running some other engine unasked.
class EngineSetting {
public:
    static constexpr const char* Variable = "VELLORA_ENGINE";

    // From the variable's value; null when it is unset.
    explicit EngineSetting(const char* value);

    // This process's setting, read from the environment once, at its first use.
    static const EngineSetting& OfProcess();

    // The engine it forces, when it names one that runs here.
    std::optional<SlotEngine> Forced() const { return forced; }

    // Why it is refused, as a user text; empty when it is not.
    const std::string& Refusal() const { return refusal; }

private:
    std::optional<SlotEngine> forced;
    std::string refusal;
};

// The engine for blocks of `blockSize` bytes: the forced one where it runs them, else the fastest.
SlotEngine ChosenEngine(std::size_t blockSize);

} // namespace vellora
