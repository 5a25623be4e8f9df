#pragma once

#include "files/format/FileFormat.h"
#include "shell/clipboard/ClipboardDialog.h"

namespace vellora {

// Asks twice for the password, each entry at most 50 code page 932 bytes, previews the clipboard
// and on OK encrypts the clipboard as it is then. A mismatch keeps the dialog open. With the age
// format the passphrase is any text but the empty one, and the clipboard gets an armored age text.
class ClipboardEncryptDialog : public ClipboardDialog {
    Q_OBJECT

public:
    static constexpr int MaxPasswordBytes = 50;

    explicit ClipboardEncryptDialog(QWidget* owner, FileFormat format = FileFormat::Vlx);

    void accept() override;

private:
    // Encrypts to age once the two entries give the same UTF-8 bytes, not none; else says why
    // and keeps the dialog open.
    void EncryptToAge();

    const FileFormat format;
    PasswordEdit* passwordEdit;
    PasswordEdit* confirmationEdit;
};

} // namespace vellora
