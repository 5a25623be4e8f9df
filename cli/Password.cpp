#include "cli/Password.h"

#include "cipher/WipeSecret.h"

#include <algorithm>
#include <cstring>

namespace vellora {

namespace {

// Reserved up front so that typing a password does not leave copies behind in freed buffers.
constexpr std::size_t TypicalCapacity = 256;

} // namespace

Password::Password()
{
    bytes.reserve(TypicalCapacity);
}

void Password::Assign(std::string_view replacement)
{
    Wipe();
    bytes.reserve(std::max(TypicalCapacity, replacement.size()));
    bytes.assign(replacement);
}

void Password::Wipe()
{
    WipeSecret(bytes);
}

} // namespace vellora
