/*
 * Wraps the byte-level clipboard cipher with conversions between UTF-8 and code page 932, cutting
 * at the first NUL.
 */
#include "clipboard/ClipboardText.h"

#include "clipboard/HexText.h"
#include "texts/CodePage932.h"

namespace vellora {
namespace {

std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

} // namespace

std::string ClipboardText::Encrypt(std::string_view text, std::string_view password, std::uint32_t seed)
{
    return EncryptClipboardText(ToCodePage932(UpToNul(text)), password, seed);
}

std::string ClipboardText::Decrypt(std::string_view cipherText, std::string_view password, std::uint32_t seed)
{
    const std::string plain = DecryptClipboardText(ToCodePage932(UpToNul(cipherText)), password, seed);
    // Cut before converting, so that bytes behind a NUL are never turned into characters.
    return FromCodePage932(UpToNul(plain));
}

} // namespace vellora
