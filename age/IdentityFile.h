#pragma once

#include "age/X25519Identity.h"
#include "secrets/Secret.h"

#include <vector>

namespace vellora {

// The identities of an identity file as age-keygen writes it.
class IdentityFile {
public:
    // Raises AgeError InvalidKey with the line number of a line that is no X25519 identity, and
    // without one for a file that holds no identity.
    static std::vector<X25519Identity> Parse(const Secret& text);
};

} // namespace vellora
