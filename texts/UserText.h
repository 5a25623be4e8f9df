#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace vellora {

// A text of the catalogue, written in Japanese, the program's own language, and read in the
// language the environment chooses (Translations): wherever a std::string_view is taken, it is
// the chosen language's text. The Japanese text is also the key its translations are found by.
class UserText {
public:
    template <std::size_t Size>
    consteval UserText(const char (&text)[Size]) // NOLINT(google-explicit-constructor): a catalogue entry is a literal
        : source(text, Size - 1)
    {
    }

    operator std::string_view() const; // NOLINT(google-explicit-constructor): texts are shown where views are taken

    // The text as written in the catalogue, whatever the language.
    constexpr std::string_view Source() const { return source; }

    friend bool operator==(const UserText& text, std::string_view other) { return std::string_view(text) == other; }
    friend std::ostream& operator<<(std::ostream& out, const UserText& text);

private:
    std::string_view source;
};

} // namespace vellora
