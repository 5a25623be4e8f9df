/*
 * Watch takes a keyed digest of the clipboard's text and starts a single-shot timer. When it
 * fires, ClearIfUnchanged reads the clipboard again and clears it if the text gives the same
 * digest under the same key. Both that path and turning the feature off end in Forget, which stops
 * the timer and wipes key and digest, so an empty digest means that nothing is watched.
 */
#include "shell/clipboard/ClipboardClearing.h"

#include "shell/clipboard/ClipboardAccess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <optional>

namespace vellora {
namespace {

constexpr qsizetype KeySize = 32;

void Wipe(QByteArray& bytes)
{
    // clear alone would release the buffer with its bytes still in it, so they are overwritten
    // first.
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

ClipboardClearing::ClipboardClearing(QObject* parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &ClipboardClearing::ClearIfUnchanged);
}

ClipboardClearing::~ClipboardClearing()
{
    // Active means that a watched text is still due. The QGuiApplication must outlive this object,
    // since its clipboard is read here.
    if (timer.isActive()) {
        ClearIfUnchanged();
    }
}

void ClipboardClearing::SetEnabled(bool on)
{
    enabled = on;
    if (!enabled) {
        Forget();
    }
}

void ClipboardClearing::SetDelay(std::chrono::milliseconds delay)
{
    timer.setInterval(delay);
}

void ClipboardClearing::Watch()
{
    if (!enabled) {
        return;
    }
    std::optional<QString> text = ReadClipboardText();
    // With no text to watch, an earlier watch stays due with its own key and digest.
    if (!text) {
        return;
    }
    // Each watch draws a new key. A second one before the timer fires replaces key and digest, and
    // start() begins the wait again.
    key.resize(KeySize);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    digest = Digest(*text);
    text->fill(QChar(u'\0'));
    timer.start();
}

// The text's UTF-16 bytes as they lie, so that no other copy of them is made.
QByteArray ClipboardClearing::Digest(const QString& text) const
{
    QMessageAuthenticationCode code(QCryptographicHash::Sha256, key);
    // size() counts UTF-16 units of two bytes, so 5 units feed 10 bytes.
    code.addData(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
    return code.result();
}

void ClipboardClearing::ClearIfUnchanged()
{
    std::optional<QString> text = ReadClipboardText();
    if (text && !digest.isEmpty() && Digest(*text) == digest) {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    }
    if (text) {
        text->fill(QChar(u'\0'));
    }
    Forget();
}

void ClipboardClearing::Forget()
{
    timer.stop();
    Wipe(key);
    Wipe(digest);
}

} // namespace vellora
