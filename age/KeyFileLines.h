#pragma once

#include "age/AgeError.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

// The lines of an identity or recipients file that hold a key, as age writes them: one key a
// line, LF or CRLF, blank lines and lines starting with '#' left out. Each is given without its
// line end and surrounding spaces, with its line number counted from 1; the lines are views of
// the text, never copies.
class KeyFileLines {
public:
    using Visit = std::function<void(std::string_view line, std::size_t number)>;
    // Returns the number of key lines.
    static std::size_t ForEach(std::string_view text, const Visit& visit);

    // Every key of the text, read by Key::Parse. Raises AgeError InvalidKey with the line number
    // of a line that holds no such key, and without one for a text that holds no key.
    template <typename Key> static std::vector<Key> ParseAll(std::string_view text)
    {
        std::vector<Key> keys;
        const std::size_t count = ForEach(text, [&](std::string_view line, std::size_t number) {
            try {
                keys.push_back(Key::Parse(line));
            } catch (const AgeError&) {
                throw AgeError(AgeErrorCause::InvalidKey, std::to_string(number));
            }
        });
        if (count == 0) {
            throw AgeError(AgeErrorCause::InvalidKey);
        }
        return keys;
    }
};

} // namespace vellora
