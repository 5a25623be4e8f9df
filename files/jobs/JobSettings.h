#pragma once

#include "age/X25519Identity.h"
#include "age/X25519Recipient.h"
#include "files/format/FileFormat.h"
#include "secrets/Secret.h"

#include <optional>
#include <vector>

namespace vellora {

// The answers of the last confirmed file password dialog, or of a command line.
struct JobSettings {
    // Code page 932 bytes, may be empty; absent when the passphrase has characters that code page
    // 932 cannot hold, or when no password was given: `.VLX` files are then refused.
    std::optional<Secret> password {};
    bool deleteSource = false; // shred each source after its job
    // The password as typed, in UTF-8, as age files take it; absent when none was given.
    std::optional<Secret> passphrase {};

    FileFormat format = FileFormat::Vlx;
    // age files are written as ASCII armor.
    bool armor = false;
    // age files are encrypted to these keys rather than to the passphrase.
    std::vector<X25519Recipient> recipients {};
    // What opens age files made for keys.
    std::vector<X25519Identity> identities {};

    // Overwrites the password's and the passphrase's bytes before releasing them.
    void WipePassword()
    {
        password.reset();
        passphrase.reset();
    }
};

} // namespace vellora
