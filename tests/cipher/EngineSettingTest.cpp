#include "cipher/EngineSetting.h"

#include "texts/UserTexts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vellora {
namespace {

struct SettingCase {
    const char* value;
    std::optional<SlotEngine> engine; // the engine it names, if any
};

class EngineSettingValue : public testing::TestWithParam<SettingCase> { };

// A named engine is forced where it runs and refused, naming the value, where it does not; every
// other value is refused with the names that would do. Unset and empty leave the choice alone.
TEST_P(EngineSettingValue, ForcesANamedEngineThatRunsAndRefusesAnythingElse)
{
    const auto& [value, engine] = GetParam();
    const EngineSetting setting(value);
    const std::string name = value != nullptr ? value : "";
    if (name.empty()) {
        EXPECT_FALSE(setting.Forced().has_value());
        EXPECT_EQ(setting.Refusal(), "");
    } else if (engine && EngineRuns(*engine, 1)) {
        EXPECT_EQ(setting.Forced(), engine);
        EXPECT_EQ(setting.Refusal(), "");
    } else {
        EXPECT_FALSE(setting.Forced().has_value());
        EXPECT_EQ(
            setting.Refusal(), FillText(engine ? UserTexts::EngineNotRunHere : UserTexts::UnknownEngine, { name }));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, EngineSettingValue,
    testing::Values(SettingCase { nullptr, std::nullopt }, SettingCase { "", std::nullopt },
        SettingCase { "portable", SlotEngine::Portable }, SettingCase { "avx2", SlotEngine::Avx2 },
        SettingCase { "avx512", SlotEngine::Avx512 }, SettingCase { "AVX2", std::nullopt },
        SettingCase { "avx2 ", std::nullopt }, SettingCase { "sse", std::nullopt }),
    [](const testing::TestParamInfo<SettingCase>& caseInfo) { return "Case" + std::to_string(caseInfo.index); });

} // namespace
} // namespace vellora
