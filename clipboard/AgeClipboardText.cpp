/*
 * Encrypts and decrypts clipboard text as armored age, entirely in memory. Encrypting checks the
 * length first, then runs the text through an encryptor into a memory sink. Decrypting runs the
 * other way into a sink that enforces the same limit while the payload arrives, since its length
 * is not checked beforehand.
 */
#include "clipboard/AgeClipboardText.h"

#include "age/AgeDecryptor.h"
#include "age/AgeEncryptor.h"
#include "age/DecryptionKeys.h"
#include "age/MemorySink.h"
#include "age/MemorySource.h"
#include "age/WrappedFileKey.h"
#include "clipboard/HexText.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace vellora {
namespace {

// The decrypted text, in guarded memory until the whole payload is authenticated: only then is it
// given out.
class ClipboardTextSink : public ByteSink {
public:
    void Write(std::span<const std::uint8_t> data) override
    {
        // Checked before the append, so the sink never holds more than the limit; exactly 32768
        // bytes still pass.
        if (text.Size() + data.size() > MaxClipboardTextBytes) {
            throw ClipboardTextTooLong();
        }
        text.Append(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }

    const Secret& Text() const { return text; }

private:
    Secret text;
};

} // namespace

bool AgeClipboardText::Recognises(std::string_view text)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // first() must not be asked for more bytes than the span has, hence the minimum for short
    // texts.
    return AgeDecryptor::Recognise(bytes.first(std::min(bytes.size(), AgeDecryptor::RecognisedLength)))
        == AgeEncoding::Armored;
}

std::string AgeClipboardText::Encrypt(std::string_view text, const Secret& passphrase)
{
    if (text.size() > MaxClipboardTextBytes) {
        throw ClipboardTextTooLong();
    }
    MemorySink armored;
    AgeEncryptor encryptor(armored, WrappedFileKey::ForPassphrase(passphrase), AgeEncryptor::Form::Armored);
    encryptor.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // An armored file ends with its last chunk and END line, so the text is taken only after this.
    encryptor.Finish();
    return armored.Text();
}

std::string AgeClipboardText::Decrypt(std::string_view armored, const Secret& passphrase)
{
    DecryptionKeys keys;
    keys.SetPassphrase(passphrase.Clone());
    MemorySource source(armored);
    AgeDecryptor decryptor(source, keys);
    ClipboardTextSink text;
    decryptor.WriteTo(text);
    // A view into the sink's memory; only the part before the first NUL is copied out.
    const std::string_view whole = text.Text().View();
    return std::string(whole.substr(0, whole.find('\0')));
}

} // namespace vellora
