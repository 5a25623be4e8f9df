/*
 * Encrypts, decrypts and reads the clipboard's text. The four commands differ only in the
 * conversion and marking they hand to ConvertClipboard, which reads the text, converts it, reports
 * refusals in a message box and replaces the clipboard only after success. The age conversions are
 * wrapped by OnWorker to run through a JobBatch; the others run directly and load the clipboard
 * seed.
 */
#include "shell/clipboard/ClipboardAccess.h"

#include "age/AgeError.h"
#include "clipboard/AgeClipboardText.h"
#include "clipboard/ClipboardSeedSetting.h"
#include "clipboard/ClipboardText.h"
#include "clipboard/HexText.h"
#include "shell/files/JobBatch.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/UiText.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace vellora {
namespace {

// Clipboard managers that honour this type keep the text out of their history.
const QString SecretHintType = QStringLiteral("x-kde-passwordManagerHint");

// The clipboard's new text from its text.
using Conversion = std::function<std::string(const std::string& text)>;

// Secret is for decrypted text and adds the hint for clipboard managers; encrypted text goes out
// as Plain.
enum class Marking { Plain, Secret };

// A wrong passphrase gets the clipboard's own wording; other causes use the general age message,
// with the clipboard's name filled in.
QString AgeRefusal(const AgeError& error)
{
    if (error.cause() == AgeErrorCause::WrongPassphrase) {
        return UiText(UserTexts::ClipboardWrongPassword);
    }
    return UiText(AgeErrorMessage(error, std::string(UserTexts::ClipboardTextName)));
}

// True only once the new text has been set. The refusals caught here show a message and return
// false with the clipboard unchanged; other exceptions pass on to the caller.
bool ConvertClipboard(const Conversion& convert, Marking marking, QWidget* parent)
{
    const std::optional<QString> text = ReadClipboardText();
    if (!text) {
        MessageBoxes::Show(parent, UiText(UserTexts::ClipboardNotText));
        return false;
    }
    std::string result;
    try {
        result = convert(text->toStdString());
    } catch (const AgeError& error) {
        MessageBoxes::Show(parent, AgeRefusal(error));
        return false;
    } catch (const CodePage932Error&) {
        MessageBoxes::Show(parent, UiText(UserTexts::ClipboardCodePage932Refusal));
        return false;
    } catch (const ClipboardTextTooLong&) {
        MessageBoxes::Show(parent, UiText(UserTexts::ClipboardTextTooLong));
        return false;
    }

    // Not deleted here, because setMimeData takes ownership. Text and hint travel in one object,
    // so a clipboard manager never sees the secret without its mark.
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(result));
    if (marking == Marking::Secret) {
        data->setData(SecretHintType, QByteArrayLiteral("secret"));
    }
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    // The clipboard holds the text now; a decrypted one stays nowhere else.
    std::fill(result.begin(), result.end(), '\0');
    return true;
}

// A conversion to or from age, whose scrypt takes about a second on purpose.
Conversion OnWorker(QWidget* parent, std::function<std::string(const std::string&)> convert)
{
    return [parent, convert = std::move(convert)](const std::string& text) {
        std::string result;
        // The job writes to a local variable through a reference, so Run must not return before
        // the job ends. An exception from the conversion has to come out of Run as well, or
        // ConvertClipboard could not report it.
        JobBatch deriving(*parent);
        deriving.Run([&] { result = convert(text); });
        return result;
    };
}

} // namespace

bool EncryptClipboard(std::string_view password, QWidget* parent)
{
    // Capturing the view is enough, since the conversion runs before ConvertClipboard returns. The
    // seed is loaded only when there is text to convert.
    return ConvertClipboard(
        [password](const std::string& text) { return ClipboardText::Encrypt(text, password, LoadClipboardSeed()); },
        Marking::Plain, parent);
}

bool DecryptClipboard(std::string_view password, QWidget* parent)
{
    return ConvertClipboard(
        [password](const std::string& text) { return ClipboardText::Decrypt(text, password, LoadClipboardSeed()); },
        Marking::Secret, parent);
}

bool EncryptClipboardToAge(const Secret& passphrase, QWidget* parent)
{
    return ConvertClipboard(
        OnWorker(
            parent, [&passphrase](const std::string& text) { return AgeClipboardText::Encrypt(text, passphrase); }),
        Marking::Plain, parent);
}

bool DecryptAgeClipboard(const Secret& passphrase, QWidget* parent)
{
    return ConvertClipboard(
        OnWorker(
            parent, [&passphrase](const std::string& text) { return AgeClipboardText::Decrypt(text, passphrase); }),
        Marking::Secret, parent);
}

bool ClipboardHoldsAgeText()
{
    // Describes the clipboard at this moment only; a later conversion reads it again and may find
    // other text.
    const std::optional<QString> text = ReadClipboardText();
    return text && AgeClipboardText::Recognises(text->toStdString());
}

std::optional<QString> ReadClipboardText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Nothing means that there is no plain text; an empty text is still returned as text.
    if (data == nullptr || !data->hasFormat(QStringLiteral("text/plain"))) {
        return std::nullopt;
    }
    QString text = data->text();
    // The text ends at the first NUL, as a C string would: "ab", NUL, "cd" is read as "ab".
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        text.truncate(nul);
    }
    return text;
}

} // namespace vellora
