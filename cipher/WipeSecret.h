#pragma once

#include <string>

namespace vellora {

// Overwrites the whole buffer of a secret, beyond its size up to its capacity, and empties it;
// the overwrite is not removed by the optimiser although the bytes are dead afterwards.
void WipeSecret(std::string& secret);

} // namespace vellora
