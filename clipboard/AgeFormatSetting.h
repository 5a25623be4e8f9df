#pragma once

namespace vellora {

// Whether the window writes age rather than the legacy formats: new files of its file
// encryption, and the clipboard's cipher text as an armored age text. The setting "format" of
// the group [encryption] in the settings file; on only for the value "age".
struct AgeFormatSetting {
    bool enabled = false;

    static AgeFormatSetting Load();

    // Remembers the choice, keeping the rest of the file. Returns 0, or the errno of what failed.
    static int SaveEnabled(bool enabled);
};

} // namespace vellora
