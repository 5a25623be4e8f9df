#pragma once

#include <QString>

namespace vellora {

// Overwrites every character of the text's buffer, including the room before and after the text
// where characters deleted from either end stay; the size is kept. A buffer that the text shares
// is copied first, as writing through QString does, and only the copy is overwritten: the caller
// makes sure that the text holds the buffer alone.
void OverwriteText(QString& text);

} // namespace vellora
