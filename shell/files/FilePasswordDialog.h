#pragma once

#include "files/batch/SelectionList.h"
#include "files/format/FileFormat.h"
#include "secrets/Secret.h"
#include "shell/widgets/GuardedDialog.h"

#include <optional>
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

    // After OK: hands over the password as code page 932 bytes, absent when code page 932 cannot
    // hold it, and the same text as typed, in UTF-8, as age files take it; and whether the sources
    // are to be shredded.
    std::optional<Secret> TakePassword() { return std::move(password); }
    Secret TakePassphrase() { return std::move(passphrase); }
    bool DeleteSource() const { return deleteSource; }

    // Ends with OK unless the password is not confirmed or, for the legacy format alone, code
    // page 932 cannot represent it; it then says why.
    void accept() override;
    // Wipes the password entries when the dialog ends, whichever way.
    void done(int result) override;

protected:
    // With the age format, a password that code page 932 cannot hold is taken too: only `.VLX`
    // files need it converted, and a decryption refuses those one by one.
    FilePasswordDialog(QWidget* parent, FileFormat format);

    // Whether the password may end the dialog; says why not itself.
    virtual bool Confirms(const Secret& typed, const std::optional<Secret>& codePage932Password);

    QListWidget* pathListView;
    PasswordEdit* passwordEdit;
    QCheckBox* deleteSourceBox;
    QPushButton* okButton;
    QPushButton* cancelButton;
    const FileFormat format;

private:
    std::optional<Secret> password;
    Secret passphrase;
    bool deleteSource = false;
};

} // namespace vellora
