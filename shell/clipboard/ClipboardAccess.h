#pragma once

#include "secrets/Secret.h"

#include <QString>

#include <optional>
#include <string_view>

class QWidget;

namespace vellora {

// The clipboard operations on the system clipboard (not the selection). "Text" is what the
// clipboard offers as text/plain, up to its first NUL; the engine sees it as code page 932 bytes.
// A conversion leaves only its result on the clipboard. When it converts nothing it shows why,
// in a message box over parent, and leaves the clipboard as it was: no text, text that code page
// 932 cannot represent, or text beyond MaxClipboardTextBytes. The age conversions take the text as
// UTF-8 and derive their key on a worker thread while the windows keep painting.

// Replaces the clipboard's text with its hexadecimal cipher text. False when it converted nothing.
bool EncryptClipboard(std::string_view password, QWidget* parent);

// Replaces the clipboard's cipher text with the decrypted text, up to its first NUL, marked as a
// secret for clipboard managers. False when it converted nothing.
bool DecryptClipboard(std::string_view password, QWidget* parent);

// The same with an armored age text, for the passphrase (its UTF-8 bytes). Beside the other
// refusals, an empty passphrase.
bool EncryptClipboardToAge(const Secret& passphrase, QWidget* parent);

// Replaces the clipboard's armored age text with the decrypted text, as DecryptClipboard does.
// A wrong passphrase, a text made for keys or a damaged one is refused and said.
bool DecryptAgeClipboard(const Secret& passphrase, QWidget* parent);

// Whether the clipboard's text is an armored age text.
bool ClipboardHoldsAgeText();

// A copy of the clipboard's text, or nothing when it holds none; changes nothing, shows nothing.
std::optional<QString> ReadClipboardText();

} // namespace vellora
