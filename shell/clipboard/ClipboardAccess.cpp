#include "shell/clipboard/ClipboardAccess.h"

#include "clipboard/ClipboardSeedSetting.h"
#include "clipboard/ClipboardText.h"
#include "clipboard/HexText.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/UiText.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstdint>
#include <string>

namespace vellora {
namespace {

// Clipboard managers that honour this type keep the text out of their history.
const QString SecretHintType = QStringLiteral("x-kde-passwordManagerHint");

using Conversion = std::string (*)(std::string_view, std::string_view, std::uint32_t);

enum class Marking { Plain, Secret };

bool ConvertClipboard(Conversion convert, std::string_view password, Marking marking, QWidget* parent)
{
    const std::optional<QString> text = ReadClipboardText();
    if (!text) {
        MessageBoxes::Show(parent, UiText(UserTexts::ClipboardNotText));
        return false;
    }
    std::string result;
    try {
        result = convert(text->toStdString(), password, LoadClipboardSeed());
    } catch (const CodePage932Error&) {
        MessageBoxes::Show(parent, UiText(UserTexts::ClipboardCodePage932Refusal));
        return false;
    } catch (const ClipboardTextTooLong&) {
        MessageBoxes::Show(parent, UiText(UserTexts::ClipboardTextTooLong));
        return false;
    }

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

} // namespace

bool EncryptClipboard(std::string_view password, QWidget* parent)
{
    return ConvertClipboard(ClipboardText::Encrypt, password, Marking::Plain, parent);
}

bool DecryptClipboard(std::string_view password, QWidget* parent)
{
    return ConvertClipboard(ClipboardText::Decrypt, password, Marking::Secret, parent);
}

std::optional<QString> ReadClipboardText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasFormat(QStringLiteral("text/plain"))) {
        return std::nullopt;
    }
    QString text = data->text();
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        text.truncate(nul);
    }
    return text;
}

} // namespace vellora
