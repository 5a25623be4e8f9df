#pragma once

#include "shell/clipboard/ClipboardDialog.h"

namespace vellora {

// Asks once for the password, previews the clipboard and on OK decrypts the clipboard as it is
// then. It opens with the focus on OK, so Enter decrypts with the empty password.
class ClipboardDecryptDialog : public ClipboardDialog {
    Q_OBJECT

public:
    explicit ClipboardDecryptDialog(QWidget* owner);

    void accept() override;

    // Whether OK put a decrypted text on the clipboard.
    bool Decrypted() const { return decrypted; }

private:
    PasswordEdit* passwordEdit;
    bool decrypted = false;
};

} // namespace vellora
