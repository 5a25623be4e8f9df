/*
 * Zeroes a QString's entire allocation through its data pointer, with explicit_bzero since a plain
 * memset of a dying buffer may be optimised away.
 */
#include "shell/widgets/OverwriteText.h"

#include <cstring>

namespace vellora {

void OverwriteText(QString& text)
{
    if (text.isNull()) {
        return;
    }
    text.detach();
    QString::DataPointer& buffer = text.data_ptr();
    char16_t* start = buffer.data() - buffer.freeSpaceAtBegin();
    const qsizetype length = buffer.freeSpaceAtBegin() + buffer.size + buffer.freeSpaceAtEnd();
    explicit_bzero(start, static_cast<std::size_t>(length) * sizeof(char16_t));
}

} // namespace vellora
