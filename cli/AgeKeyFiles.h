#pragma once

#include "age/X25519Identity.h"
#include "age/X25519Recipient.h"
#include "cli/CliOptions.h"

#include <vector>

namespace vellora {

// The age keys that a command line names: recipients given as "age1…" or in recipients files,
// identities in identity files. A key or file that cannot be used raises CliFailure naming it.
class AgeKeyFiles {
public:
    static std::vector<X25519Recipient> Recipients(const CliOptions& options);
    static std::vector<X25519Identity> Identities(const CliOptions& options);
};

} // namespace vellora
