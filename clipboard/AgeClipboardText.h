#pragma once

#include "secrets/Secret.h"

#include <string>
#include <string_view>

namespace vellora {

// Clipboard text as an age file in its ASCII armor, encrypted with a passphrase, so that any age
// tool opens it (age -d). The payload is the text's UTF-8 bytes, at most MaxClipboardTextBytes.
class AgeClipboardText {
public:
    // Whether the text is an armored age file: its BEGIN line, after blanks at most.
    static bool Recognises(std::string_view text);

    // Raises ClipboardTextTooLong for a longer text, AgeError EmptyPassphrase for an empty
    // passphrase.
    static std::string Encrypt(std::string_view text, const Secret& passphrase);

    // The decrypted text, up to its first NUL, as on the clipboard. Raises AgeError for a wrong
    // passphrase, a text made for keys or a damaged one, and ClipboardTextTooLong for a payload
    // beyond MaxClipboardTextBytes, before reading further.
    static std::string Decrypt(std::string_view armored, const Secret& passphrase);
};

} // namespace vellora
