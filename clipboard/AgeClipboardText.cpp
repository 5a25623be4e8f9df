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

bool AgeClipboardText::Recognises(std::string_view text)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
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
    encryptor.Finish();
    return armored.Text();
}

std::string AgeClipboardText::Decrypt(std::string_view armored, const Secret& passphrase)
{
    DecryptionKeys keys;
    keys.SetPassphrase(passphrase.Clone());
    MemorySource source(armored);
    AgeDecryptor decryptor(source, keys);
    // In guarded memory until the whole payload is authenticated: only then is it given out.
    Secret text;
    for (auto chunk = decryptor.NextChunk(); !chunk.empty(); chunk = decryptor.NextChunk()) {
        if (text.Size() + chunk.size() > MaxClipboardTextBytes) {
            throw ClipboardTextTooLong();
        }
        text.Append(std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()));
    }
    const std::string_view whole = text.View();
    return std::string(whole.substr(0, whole.find('\0')));
}

} // namespace vellora
