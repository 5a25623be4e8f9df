/*
 * Builds the decryption form by placing the controls that the base class created; reading, storing
 * and wiping the password stay with the base class.
 */
#include "shell/files/FileDecryptDialog.h"

#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/PasswordEdit.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace vellora {

FileDecryptDialog::FileDecryptDialog(QWidget* parent, FileFormat fileFormat)
    : FilePasswordDialog(parent, fileFormat)
{
    DialogTemplate layout(*this, TemplateId::FileDecrypt, UiText(UserTexts::FileDecryptCaption), 187, 195);
    // The order of these calls is the tab order, so Tab leads from OK to Cancel and only then to
    // the password entry.
    layout.Add(StandardButton::Ok, 75, 175, 50, 14, okButton);
    layout.Add(StandardButton::Cancel, 130, 175, 50, 14, cancelButton);
    layout.Add(DialogItem::FileDecryptPassword, 69, 5, 105, 15, passwordEdit);
    layout.AddLabel(5, 10, 45, 10, UiText(UserTexts::PasswordLabel), *passwordEdit);
    layout.Add(DialogItem::DeleteSource, 5, 25, 72, 16, deleteSourceBox);
    layout.Add(DialogItem::PathList, 5, 65, 175, 105, pathListView);
    layout.AddLabel(5, 55, 75, 10, UiText(UserTexts::SelectedFilesLabel), *pathListView);
    okButton->setFocus();
}

} // namespace vellora
