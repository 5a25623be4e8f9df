// Arbitrary clipboard text through the hex decoder and the clipboard decryption: no crash, and
// what the encoder and the encryption make comes back.
#include "clipboard/HexText.h"
#include "fuzz/FuzzInput.h"

#include <string>

using namespace vellora;
using vellora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The password comes first, after its length byte: the bytes 2, "ab", "41" give the password
    // "ab" and the text "41".
    fuzz::FuzzInput input(data, size);
    const std::string_view password = input.TakeShort();
    const std::string_view text = input.Rest();

    const std::string decoded = DecodeHexText(text);
    // The extra one leaves room for an odd last character: three characters may give two bytes.
    Require(decoded.size() <= text.size() / 2 + 1, "a pair of characters decodes to at most one byte");
    Require(DecodeHexText(EncodeHexText(text)) == text, "hex text decodes to the bytes it encodes");

    try {
        const std::string plain = DecryptClipboardText(text, password);
        // The limit counts decoded bytes, not hex characters. Together with the check in the
        // handler it fixes the limit from both sides.
        Require(decoded.size() <= MaxClipboardTextBytes, "an over-long text is refused");
        Require(plain.size() == decoded.size(), "decryption keeps the length");
    } catch (const ClipboardTextTooLong&) {
        Require(decoded.size() > MaxClipboardTextBytes, "only an over-long text is refused");
    }

    try {
        const std::string cipher = EncryptClipboardText(text, password);
        // Were the decryption to refuse the cipher of a text within the limit, the handler's check
        // would fail, so that case is not hidden.
        Require(DecryptClipboardText(cipher, password) == text, "the clipboard round trip gives the text back");
    } catch (const ClipboardTextTooLong&) {
        Require(text.size() > MaxClipboardTextBytes, "only an over-long text is refused");
    }
    return 0;
}
