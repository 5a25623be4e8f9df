#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace vellora {

// The language the catalogue is written in.
inline constexpr std::string_view SourceLanguage = "ja";
// The language of everyone whose language has no catalogue.
inline constexpr std::string_view FallbackLanguage = "en";

// A variable of the environment by name; empty when it is not set.
using EnvironmentLookup = std::function<std::string_view(std::string_view name)>;

// The language of the user's texts, read from the environment as gettext reads it for messages,
// without asking whether the locale is installed: the locale is the first of LC_ALL,
// LC_MESSAGES and LANG that is set; when none is, or it is C or POSIX (C.UTF-8 too), the texts
// stay as written. Otherwise the first entry of LANGUAGE's list (or the locale, without
// LANGUAGE) that is Japanese, C, or a language of `catalogued` decides, and where none is,
// FallbackLanguage does, if it is catalogued. Returns SourceLanguage or one of `catalogued`.
std::string_view ChooseTextLanguage(const EnvironmentLookup& environment, std::span<const std::string_view> catalogued);

} // namespace vellora
