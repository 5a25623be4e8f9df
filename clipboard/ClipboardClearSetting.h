#pragma once

namespace vellora {

// Whether the window clears the clipboard a while after it decrypted a text onto it, and after how
// many seconds: the settings "clear" (true or false) and "clear-seconds" of the group [clipboard]
// in the settings file. Off, and 10 seconds as password managers do, unless the file says otherwise
// in a form it can read.
struct ClipboardClearSetting {
    static constexpr int DefaultSeconds = 10;
    static constexpr int LongestSeconds = 3600;

    bool enabled = false;
    int seconds = DefaultSeconds;

    static ClipboardClearSetting Load();

    // Remembers whether to clear, keeping the rest of the file. Returns 0, or the errno of what failed.
    static int SaveEnabled(bool enabled);
};

} // namespace vellora
