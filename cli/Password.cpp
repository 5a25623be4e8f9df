#include "cli/Password.h"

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
    Wipe(bytes);
}

void Password::Wipe(std::string& text)
{
    // explicit_bzero is not removed by the optimiser although the bytes are dead afterwards.
    explicit_bzero(text.data(), text.capacity());
    text.clear();
}

} // namespace vellora
