#pragma once

#include "secrets/Secret.h"
#include "shell/widgets/GuardedDialog.h"
#include "shell/widgets/ItemIds.h"

#include <QString>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace vellora {

class DialogTemplate;
class PasswordEdit;

// What the clipboard's encryption and decryption dialogs share: the preview of the clipboard's
// text as it was when the dialog opened, password entries, OK and Cancel.
class ClipboardDialog : public GuardedDialog {
    Q_OBJECT

public:
    // Wipes the password entries when the dialog ends, whichever way.
    void done(int result) override;

    // The preview keeps the Enter key, so that it does not press the default button.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    explicit ClipboardDialog(QWidget* owner);

    // Reads the clipboard once and shows its text; the preview stays empty when it holds none.
    void LoadClipboardPreview();

    static PasswordEdit* AddPasswordEdit(DialogTemplate& layout, DialogItem itemId, int y);
    // OK, the default button, and Cancel; returns OK.
    QPushButton* AddButtons(DialogTemplate& layout, int y);
    // The preview of the clipboard, then its label.
    void AddPreview(DialogTemplate& layout, int y, int labelY);
    static void AddLabel(DialogTemplate& layout, const QString& text, int y, QWidget& field);

    // The entry's text as code page 932 bytes; nothing, after saying so, for text that code page
    // 932 cannot represent.
    std::optional<Secret> TakePassword(const PasswordEdit& edit);

private:
    QString clipboardText;
    QPlainTextEdit* preview = nullptr;
};

} // namespace vellora
