#pragma once

#include "shell/files/FilePasswordDialog.h"

namespace vellora {

// Asks for the password twice; lists the selected paths sorted by their text.
class FileEncryptDialog : public FilePasswordDialog {
    Q_OBJECT

public:
    explicit FileEncryptDialog(QWidget* parent);

    // Stays open, after saying so, while the password and its confirmation differ.
    void accept() override;

private:
    QLineEdit* confirmationEdit;
};

} // namespace vellora
