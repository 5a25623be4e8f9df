#include "shell/widgets/WipedUtf8.h"

#include <cstring>

namespace vellora {

WipedUtf8::WipedUtf8(QStringView text)
    : bytes(text.toUtf8())
{
}

WipedUtf8::~WipedUtf8()
{
    // The array is this object's alone, so data() writes its own buffer rather than a copy.
    explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

} // namespace vellora
