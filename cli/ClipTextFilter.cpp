/*
 * Turns clipboard text into its encrypted form and back, holding no state between calls. Decrypt
 * looks at the text first: armored age text goes to AgeClipboardText with the password as typed,
 * other text to ClipboardText with the password in code page 932. Each conversion runs inside
 * Converted, which turns its refusals into CliFailure.
 */
#include "cli/ClipTextFilter.h"

#include "age/AgeError.h"
#include "cli/CliFailure.h"
#include "cli/PasswordSource.h"
#include "clipboard/AgeClipboardText.h"
#include "clipboard/ClipboardText.h"
#include "clipboard/HexText.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

namespace vellora {

namespace {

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
    return Converted([&] { return ClipboardText::Encrypt(text, password, seed); });
}

std::string ClipTextFilter::Decrypt(std::string_view cipherText, const Secret& typedPassword, std::uint32_t seed)
{
    if (AgeClipboardText::Recognises(cipherText)) {
        try {
            return Converted([&] { return AgeClipboardText::Decrypt(cipherText, typedPassword); });
        } catch (const AgeError& error) {
            throw CliFailure(AgeErrorMessage(error, std::string(UserTexts::StandardInputName)), ExitFailure);
        }
    }
    // Converted only on this path, so a password outside code page 932 can still open age text.
    const Secret password = PasswordSource::InCodePage932(typedPassword);
    return Converted([&] { return ClipboardText::Decrypt(cipherText, password.View(), seed); });
}

} // namespace vellora
