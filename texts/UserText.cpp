/*
 * Looks the source text up anew at each conversion, so Translations::Use affects the next read.
 */
#include "texts/UserText.h"

#include "texts/Translations.h"

#include <ostream>

namespace vellora {

UserText::operator std::string_view() const
{
    return Translations::Translate(source);
}

std::ostream& operator<<(std::ostream& out, const UserText& text)
{
    return out << std::string_view(text);
}

} // namespace vellora
