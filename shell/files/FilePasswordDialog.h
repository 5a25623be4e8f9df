#pragma once

#include "files/SelectionList.h"
#include "shell/widgets/GuardedDialog.h"

#include <string>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vellora {

// What the encryption and decryption dialogs share: the selected paths, a password entry, the
// choice to shred the source files, OK and Cancel. A new dialog starts empty and unticked.
class FilePasswordDialog : public GuardedDialog {
    Q_OBJECT

public:
    ~FilePasswordDialog() override;

    // Lists every path of the selection, head to tail.
    void SetPaths(const SelectionList& selection);

    // After OK: the password as code page 932 bytes, and whether the sources are to be shredded.
    const std::string& Password() const { return password; }
    bool DeleteSource() const { return deleteSource; }

    // Ends with OK unless code page 932 cannot represent the password, which it then says, or
    // the password is not confirmed.
    void accept() override;

protected:
    explicit FilePasswordDialog(QWidget* parent);

    // Whether the password, as code page 932 bytes, may end the dialog; says why not itself.
    virtual bool Confirms(const std::string& codePage932Password);

    static QLineEdit* NewPasswordEdit();

    QListWidget* pathListView;
    QLineEdit* passwordEdit;
    QCheckBox* deleteSourceBox;
    QPushButton* okButton;
    QPushButton* cancelButton;

private:
    std::string password;
    bool deleteSource = false;
};

} // namespace vellora
