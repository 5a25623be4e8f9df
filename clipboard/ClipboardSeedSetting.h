#pragma once

#include <cstdint>
#include <string>

namespace vellora {

// The user's configuration file for this program, where Qt's settings keep it:
// $XDG_CONFIG_HOME/Vellora/vellora.conf, or ~/.config/Vellora/vellora.conf.
std::string ClipboardSettingsPath();

// The clipboard seed from the setting "seed" of the group [clipboard] in that file; ClipboardSeed
// when the file, the group or the key is missing or the value is unreadable.
std::uint32_t LoadClipboardSeed();

} // namespace vellora
