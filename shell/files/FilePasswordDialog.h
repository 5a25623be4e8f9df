#pragma once

#include "files/batch/SelectionList.h"
#include "secrets/Secret.h"
#include "shell/widgets/GuardedDialog.h"

#include <utility>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace vellora {

class PasswordEdit;

// What the encryption and decryption dialogs share: the selected paths, a password entry, the
// choice to shred the source files, OK and Cancel. A new dialog starts empty and unticked.
class FilePasswordDialog : public GuardedDialog {
    Q_OBJECT

public:
    // Lists every path of the selection, head to tail.
    void SetPaths(const SelectionList& selection);

    // After OK: hands over the password as code page 932 bytes; and whether the sources are to
    // be shredded.
    Secret TakePassword() { return std::move(password); }
    bool DeleteSource() const { return deleteSource; }

    // Ends with OK unless code page 932 cannot represent the password, which it then says, or
    // the password is not confirmed.
    void accept() override;
    // Wipes the password entries when the dialog ends, whichever way.
    void done(int result) override;

protected:
    explicit FilePasswordDialog(QWidget* parent);

    // Whether the password, as code page 932 bytes, may end the dialog; says why not itself.
    virtual bool Confirms(const Secret& codePage932Password);

    QListWidget* pathListView;
    PasswordEdit* passwordEdit;
    QCheckBox* deleteSourceBox;
    QPushButton* okButton;
    QPushButton* cancelButton;

private:
    Secret password;
    bool deleteSource = false;
};

} // namespace vellora
