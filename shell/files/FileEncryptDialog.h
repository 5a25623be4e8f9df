#pragma once

#include "shell/files/FilePasswordDialog.h"

namespace vellora {

// Asks for the password twice; lists the selected paths sorted by their text.
class FileEncryptDialog : public FilePasswordDialog {
    Q_OBJECT

public:
    explicit FileEncryptDialog(QWidget* parent);

private:
    // The confirmation must give the same code page 932 bytes as the password: the bytes are
    // the key, so two texts that give the same bytes (U+301C and U+FF5E both give 81 60) agree.
    // While they differ the dialog stays open after saying so.
    bool Confirms(const Secret& codePage932Password) override;

    PasswordEdit* confirmationEdit;
};

} // namespace vellora
