/*
 * Gives slot engines readable names; the GoogleTest printer writes the same text.
 */
#include "tests/support/EngineNames.h"

namespace vellora::test {

std::string EngineName(SlotEngine engine)
{
    switch (engine) {
    case SlotEngine::Portable:
        return "Portable";
    case SlotEngine::Avx2:
        return "Avx2";
    case SlotEngine::Avx512:
        return "Avx512";
    }
    // Reached only by a value that matches none of the cases.
    return "Unknown";
}

} // namespace vellora::test

namespace vellora {

void PrintTo(SlotEngine engine, std::ostream* out)
{
    *out << test::EngineName(engine);
}

} // namespace vellora
