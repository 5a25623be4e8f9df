#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellora {

inline constexpr std::string_view EncryptedExtension = ".VLX";

// The source path with ".VLX" appended to the whole name.
std::string EncryptedName(std::string_view path);

// The path cut at the last '.' of its last component; nothing when that component has no '.'
// or cutting would leave it empty.
std::optional<std::string> DecryptedName(std::string_view path);

} // namespace vellora
