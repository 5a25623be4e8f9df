/*
 * Reads an age identity file's text into X25519 identities, in file order.
 */
#include "age/IdentityFile.h"

#include "age/KeyFileLines.h"

namespace vellora {

std::vector<X25519Identity> IdentityFile::Parse(const Secret& text)
{
    return KeyFileLines::ParseAll<X25519Identity>(text.View());
}

} // namespace vellora
