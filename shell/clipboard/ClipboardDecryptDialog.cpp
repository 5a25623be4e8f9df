/*
 * Lays out one password entry over the clipboard preview and, on OK, picks one of two decryptions.
 * An armored age text goes to the age route if the dialog was opened for age; everything else
 * takes the code page 932 password route. Neither gets the previewed text, just the password and
 * this dialog as the parent for messages.
 */
#include "shell/clipboard/ClipboardDecryptDialog.h"

#include "shell/clipboard/ClipboardAccess.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/PasswordEdit.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QPushButton>

namespace vellora {

ClipboardDecryptDialog::ClipboardDecryptDialog(QWidget* owner, FileFormat fileFormat)
    : ClipboardDialog(owner)
    , format(fileFormat)
{
    DialogTemplate layout(*this, TemplateId::ClipboardDecrypt, UiText(UserTexts::ClipboardDecryptCaption), 239, 185);
    QPushButton* ok = AddButtons(layout, 165);
    passwordEdit = AddPasswordEdit(layout, DialogItem::Password, 5);
    AddLabel(layout, UiText(UserTexts::PasswordLabel), 10, *passwordEdit);
    AddPreview(layout, 45, 30);

    LoadClipboardPreview();
    ok->setFocus();
}

void ClipboardDecryptDialog::accept()
{
    Guard([this] {
        if (format == FileFormat::Age && ClipboardHoldsAgeText()) {
            decrypted = DecryptAgeClipboard(passwordEdit->Utf8Passphrase(), this);
            ClipboardDialog::accept();
            return;
        }
        const std::optional<Secret> password = TakePassword(*passwordEdit);
        // TakePassword has already said why, and returning without accept keeps the dialog open
        // for another try.
        if (!password) {
            return;
        }
        // The dialog closes even when nothing was converted; Decrypted() then tells the caller so.
        decrypted = DecryptClipboard(password->View(), this);
        ClipboardDialog::accept();
    });
}

} // namespace vellora
