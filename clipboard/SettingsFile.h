#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellora {

// The user's configuration file for this program, where Qt's settings keep it:
// $XDG_CONFIG_HOME/Vellora/vellora.conf, or ~/.config/Vellora/vellora.conf.
std::string SettingsFilePath();

// The settings file's lines "key=value" under "[group]" heads; ';' and '#' start comments.
class SettingsFile {
public:
    // The value of the key's last entry in the group, without the blanks around it; nothing when
    // the file, the group or the key is missing, or the file is no regular file of a settings
    // file's size.
    static std::optional<std::string> Read(std::string_view group, std::string_view key);

    // Sets the key in the group, keeping every other line as it was, and adds the key or the
    // group when they are missing. The new file takes the old one's place by a rename, so that a
    // failure part way leaves the old one whole; a link is followed to the file it names.
    // Returns 0, or the errno of what failed.
    static int Write(std::string_view group, std::string_view key, std::string_view value);
};

} // namespace vellora
