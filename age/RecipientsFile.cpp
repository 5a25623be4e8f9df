/*
 * Reads a recipients file's text into X25519 recipients, in file order.
 */
#include "age/RecipientsFile.h"

#include "age/KeyFileLines.h"

namespace vellora {

std::vector<X25519Recipient> RecipientsFile::Parse(std::string_view text)
{
    return KeyFileLines::ParseAll<X25519Recipient>(text);
}

} // namespace vellora
