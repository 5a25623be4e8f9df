#pragma once

namespace vellora {

// Keeps the process out of core dumps, which would hold its passwords, keys and plain text: it is
// made not dumpable and its core size limit, soft and hard, becomes zero (as ssh-agent and gpg do).
// Each program calls it first thing at start-up.
void TurnOffCoreDumps();

} // namespace vellora
