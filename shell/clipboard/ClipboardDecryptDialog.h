#pragma once

#include "files/format/FileFormat.h"
#include "shell/clipboard/ClipboardDialog.h"

namespace vellora {

// Asks once for the password, previews the clipboard and on OK decrypts the clipboard as it is
// then. It opens with the focus on OK, so Enter decrypts with the empty password. With the age
// format it also opens an armored age text, with the passphrase as typed; hex text as before.
class ClipboardDecryptDialog : public ClipboardDialog {
    Q_OBJECT

public:
    explicit ClipboardDecryptDialog(QWidget* owner, FileFormat format = FileFormat::Vlx);

    void accept() override;

    // Whether OK put a decrypted text on the clipboard.
    bool Decrypted() const { return decrypted; }

private:
    const FileFormat format;
    PasswordEdit* passwordEdit;
    bool decrypted = false;
};

} // namespace vellora
