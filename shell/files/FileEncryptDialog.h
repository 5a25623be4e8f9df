#pragma once

#include "shell/files/FilePasswordDialog.h"

namespace vellora {

// Asks for the password twice; lists the selected paths sorted by their text. For age files it
// says so, and refuses the empty passphrase.
class FileEncryptDialog : public FilePasswordDialog {
    Q_OBJECT

public:
    explicit FileEncryptDialog(QWidget* parent, FileFormat format = FileFormat::Vlx);

private:
    // The confirmation must give the same key bytes as the password: for `.VLX` files its code
    // page 932 bytes, so two texts that give the same bytes (U+301C and U+FF5E both give 81 60)
    // agree; for age files its UTF-8 bytes. While they differ the dialog stays open after saying so.
    bool Confirms(const Secret& typed, const std::optional<Secret>& codePage932Password) override;

    PasswordEdit* confirmationEdit;
};

} // namespace vellora
