#pragma once

#include <QString>

#include <string_view>

namespace vellora {

// A text of the catalogue (UTF-8) as the window shows it.
inline QString UiText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace vellora
