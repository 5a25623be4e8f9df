#pragma once

#include "secrets/Secret.h"

namespace vellora {

// The answers of the last confirmed file password dialog.
struct JobSettings {
    Secret password; // code page 932 bytes, may be empty
    bool deleteSource = false; // shred each source after its job

    // Overwrites the password's bytes before releasing them.
    void WipePassword() { password.Wipe(); }
};

} // namespace vellora
