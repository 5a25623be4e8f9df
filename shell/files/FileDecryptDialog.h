#pragma once

#include "shell/files/FilePasswordDialog.h"

namespace vellora {

// Asks for the password once; lists the selected paths in selection order. OK has the focus
// first, so Enter at once decrypts with an empty password.
class FileDecryptDialog : public FilePasswordDialog {
    Q_OBJECT

public:
    explicit FileDecryptDialog(QWidget* parent, FileFormat format = FileFormat::Vlx);
};

} // namespace vellora
