#pragma once

#include "shell/clipboard/ClipboardDialog.h"

namespace vellora {

// Asks twice for the password, each entry at most 50 code page 932 bytes, previews the clipboard
// and on OK encrypts the clipboard as it is then. A mismatch keeps the dialog open.
class ClipboardEncryptDialog : public ClipboardDialog {
    Q_OBJECT

public:
    static constexpr int MaxPasswordBytes = 50;

    explicit ClipboardEncryptDialog(QWidget* owner);

    void accept() override;

private:
    PasswordEdit* passwordEdit;
    PasswordEdit* confirmationEdit;
};

} // namespace vellora
