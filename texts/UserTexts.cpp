/*
 * Fills numbered places in texts and builds the two questions that carry a file count.
 */
#include "texts/UserTexts.h"

namespace vellora {

std::string FillText(std::string_view text, std::initializer_list<std::string_view> values)
{
    std::string filled;
    filled.reserve(text.size());
    std::size_t k = 0;
    while (k < text.size()) {
        const bool place = text[k] == '%' && k + 1 < text.size() && text[k + 1] >= '1' && text[k + 1] <= '9';
        // values.size() marks "nothing to fill": a place without a value, such as "%2" given one
        // value, is copied as written. Only one digit counts, so "%10" is the first value followed
        // by "0".
        const std::size_t number = place ? static_cast<std::size_t>(text[k + 1] - '1') : values.size();
        if (number < values.size()) {
            filled += values.begin()[number];
            k += 2;
        } else {
            filled += text[k];
            ++k;
        }
    }
    return filled;
}

std::string ShredQuestionFor(std::size_t fileCount)
{
    return FillText(UserTexts::ShredQuestionCounted, { UserTexts::ShredQuestion, std::to_string(fileCount) });
}

std::string ReplaceQuestionFor(std::size_t fileCount)
{
    return FillText(UserTexts::ReplaceQuestion, { std::to_string(fileCount) });
}

} // namespace vellora
