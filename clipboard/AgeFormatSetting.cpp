/*
 * Maps one settings file entry to a flag and back, reading the file anew on each load.
 */
#include "clipboard/AgeFormatSetting.h"

#include "clipboard/SettingsFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace vellora {
namespace {

constexpr std::string_view Group = "encryption";
constexpr std::string_view Key = "format";
constexpr std::string_view Age = "age";
constexpr std::string_view Legacy = "vlx";

} // namespace

AgeFormatSetting AgeFormatSetting::Load()
{
    const std::optional<std::string> format = SettingsFile::Read(Group, Key);
    // A missing entry compares unequal to the value, so it gives false, as "AGE" does.
    return { format == Age };
}

int AgeFormatSetting::SaveEnabled(bool enabled)
{
    return SettingsFile::Write(Group, Key, enabled ? Age : Legacy);
}

} // namespace vellora
