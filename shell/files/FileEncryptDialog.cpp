/*
 * Adds a second password entry to the shared form and compares the two when the base class's
 * accept calls Confirms. A false return leaves the dialog open with nothing stored, so the user
 * can correct the entries and press OK again.
 */
#include "shell/files/FileEncryptDialog.h"

#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/PasswordEdit.h"
#include "shell/widgets/UiText.h"
#include "texts/CodePage932.h"
#include "texts/UserTexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace vellora {

FileEncryptDialog::FileEncryptDialog(QWidget* parent, FileFormat fileFormat)
    : FilePasswordDialog(parent, fileFormat)
    , confirmationEdit(new PasswordEdit)
{
    DialogTemplate layout(*this, TemplateId::FileEncrypt, UiText(UserTexts::FileEncryptCaption), 187, 209);
    layout.Add(DialogItem::Password, 70, 5, 110, 15, passwordEdit);
    layout.Add(DialogItem::Confirmation, 70, 25, 110, 15, confirmationEdit);
    layout.Add(StandardButton::Ok, 75, 190, 50, 14, okButton);
    layout.Add(StandardButton::Cancel, 130, 190, 50, 14, cancelButton);
    layout.AddLabel(5, 10, 45, 10, UiText(UserTexts::PasswordLabel), *passwordEdit);
    layout.AddLabel(5, 30, 60, 10, UiText(UserTexts::ConfirmationLabel), *confirmationEdit);
    layout.Add(DialogItem::DeleteSource, 5, 45, 72, 16, deleteSourceBox);
    if (format == FileFormat::Age) {
        // Beside the box, in the room the template leaves right of it.
        layout.Add(DialogItem::AgeFormatNote, 80, 48, 100, 10, new QLabel(UiText(UserTexts::AgeFormatNote)));
    }
    // Set before the list is added, because Add links a control into the tab order by the focus
    // policy it has at that moment.
    pathListView->setFocusPolicy(Qt::NoFocus);
    // SetPaths fills the list later; with sorting already on, each path goes to its sorted place
    // as it is added.
    pathListView->setSortingEnabled(true);
    layout.Add(DialogItem::PathList, 5, 80, 175, 105, pathListView);
    layout.AddLabel(5, 65, 75, 10, UiText(UserTexts::SelectedFilesLabel), *pathListView);
    passwordEdit->setFocus();
}

bool FileEncryptDialog::Confirms(const Secret& typed, const std::optional<Secret>& codePage932Password)
{
    // Tested before the comparison, since two empty entries would match and pass.
    if (format == FileFormat::Age && typed.Empty()) {
        MessageBoxes::Show(this, UiText(UserTexts::AgeEmptyPassphrase));
        passwordEdit->setFocus();
        return false;
    }
    bool same = false;
    if (format == FileFormat::Age) {
        same = confirmationEdit->Utf8Passphrase() == typed;
    } else {
        try {
            // The dereference relies on accept, which for the Vlx format returns before calling
            // Confirms when the conversion failed.
            same = confirmationEdit->CodePage932Password() == *codePage932Password;
        } catch (const CodePage932Error&) {
            // The password went through, so a confirmation that does not cannot be the same.
        }
    }
    if (!same) {
        MessageBoxes::Show(this, UiText(UserTexts::ConfirmationMismatch));
    }
    return same;
}

} // namespace vellora
