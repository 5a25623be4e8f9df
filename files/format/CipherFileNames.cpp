#include "files/format/CipherFileNames.h"

namespace vellora {

std::string EncryptedName(std::string_view path, FileFormat format)
{
    std::string name(path);
    name += format == FileFormat::Age ? AgeExtension : EncryptedExtension;
    return name;
}

std::optional<std::string> DecryptedName(std::string_view path)
{
    // Only the file's own name is cut: a dot in a folder name would otherwise turn "notes.old/report"
    // into "notes", a file outside the folder the user chose.
    const std::size_t nameStart = path.find_last_of('/') + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || dot < nameStart) {
        return std::nullopt;
    }
    const std::string_view name = path.substr(nameStart, dot - nameStart);
    // Cutting must leave a name of a file, not nothing or the folder itself.
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return std::string(path.substr(0, dot));
}

} // namespace vellora
