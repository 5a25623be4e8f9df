#pragma once

#include <cstdint>

namespace vellora {

// The clipboard seed from the setting "seed" of the group [clipboard] in the settings file;
// ClipboardSeed when the file, the group or the key is missing or the value is unreadable.
std::uint32_t LoadClipboardSeed();

} // namespace vellora
