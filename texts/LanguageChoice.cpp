/*
 * Turns locale variables into one language to show. The locale is settled first, and only when it
 * is neither unset nor plain does LANGUAGE's list count. Each entry is cut to its bare language
 * before it is compared, and the result is a view of a constant or of the caller's list.
 */
#include "texts/LanguageChoice.h"

#include <algorithm>
#include <array>

namespace vellora {
namespace {

// "ja_JP.UTF-8@variant" is "ja", "C.UTF-8" is "C".
std::string_view LanguageOf(std::string_view locale)
{
    return locale.substr(0, locale.find_first_of("_.@"));
}

bool IsPlainLocale(std::string_view language)
{
    return language == "C" || language == "POSIX";
}

std::string_view MessagesLocale(const EnvironmentLookup& environment)
{
    for (const std::string_view name : std::array<std::string_view, 3> { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        if (const std::string_view value = environment(name); !value.empty()) {
            return value;
        }
    }
    return {};
}

} // namespace

std::string_view ChooseTextLanguage(const EnvironmentLookup& environment, std::span<const std::string_view> catalogued)
{
    const std::string_view locale = MessagesLocale(environment);
    if (locale.empty() || IsPlainLocale(LanguageOf(locale))) {
        return SourceLanguage;
    }
    const std::string_view listed = environment("LANGUAGE");
    std::string_view preferences = listed.empty() ? locale : listed;
    while (!preferences.empty()) {
        // The last entry has no colon after it, so both the end and the step past the colon are
        // held to the size. For "fr:de" with only "de" catalogued, "fr" is passed over and "de" is
        // returned.
        const std::size_t end = std::min(preferences.find(':'), preferences.size());
        const std::string_view language = LanguageOf(preferences.substr(0, end));
        preferences.remove_prefix(std::min(end + 1, preferences.size()));
        if (language == SourceLanguage || IsPlainLocale(language)) {
            return SourceLanguage;
        }
        if (const auto found = std::find(catalogued.begin(), catalogued.end(), language); found != catalogued.end()) {
            // Gives back the caller's view rather than the equal one cut from the environment,
            // which may not last as long.
            return *found;
        }
    }
    const auto fallback = std::find(catalogued.begin(), catalogued.end(), FallbackLanguage);
    return fallback != catalogued.end() ? *fallback : SourceLanguage;
}

} // namespace vellora
