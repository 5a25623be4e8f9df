/*
 * Walks a key file's text line by line as views of it, trims each line and hands the key lines to
 * the visitor.
 */
#include "age/KeyFileLines.h"

namespace vellora {

std::size_t KeyFileLines::ForEach(std::string_view text, const Visit& visit)
{
    constexpr std::string_view Spaces = " \t\r";
    std::size_t keys = 0;
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
        // For a blank line the search gives npos, so min cuts the whole line; below, npos + 1 is
        // 0.
        line.remove_prefix(std::min(line.size(), line.find_first_not_of(Spaces)));
        line.remove_suffix(line.size() - (line.find_last_not_of(Spaces) + 1));
        if (!line.empty() && !line.starts_with('#')) {
            visit(line, number);
            ++keys;
        }
    }
    return keys;
}

} // namespace vellora
