#include "cli/ClipTextFilter.h"

#include "cipher/CodePage932.h"
#include "cli/CliFailure.h"
#include "clipboard/HexText.h"
#include "texts/UserTexts.h"

namespace vellora {

namespace {

std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

template <typename Conversion> std::string Converted(Conversion conversion)
{
    try {
        return conversion();
    } catch (const CodePage932Error&) {
        throw CliFailure(UserTexts::TextCodePage932Refusal, ExitFailure);
    } catch (const ClipboardTextTooLong&) {
        throw CliFailure(UserTexts::ClipboardTextTooLong, ExitFailure);
    }
}

} // namespace

std::string ClipTextFilter::Encrypt(std::string_view text, std::string_view password, std::uint32_t seed)
{
    return Converted([&] { return EncryptClipboardText(ToCodePage932(UpToNul(text)), password, seed); });
}

std::string ClipTextFilter::Decrypt(std::string_view cipherText, std::string_view password, std::uint32_t seed)
{
    return Converted([&] {
        const std::string plain = DecryptClipboardText(ToCodePage932(UpToNul(cipherText)), password, seed);
        // A wrong password may give NUL bytes; the clipboard's text would end at the first.
        return FromCodePage932(UpToNul(plain));
    });
}

} // namespace vellora
