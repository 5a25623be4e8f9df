#pragma once

#include "files/format/FileFormat.h"

#include <optional>
#include <string>
#include <string_view>

namespace vellora {

inline constexpr std::string_view EncryptedExtension = ".VLX";
inline constexpr std::string_view AgeExtension = ".age";

// The source path with the format's extension (".VLX" or ".age") appended to the whole name.
std::string EncryptedName(std::string_view path, FileFormat format = FileFormat::Vlx);

// The path cut at the last '.' of its last component; nothing when that component has no '.'
// or cutting would leave it empty.
std::optional<std::string> DecryptedName(std::string_view path);

} // namespace vellora
