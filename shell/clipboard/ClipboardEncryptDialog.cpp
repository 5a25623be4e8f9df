/*
 * Lays out two password entries over the clipboard preview and encrypts once both agree. The
 * format given to the constructor decides both the byte limit on the entries and the route that
 * accept takes. Each refusal made in this dialog returns before ClipboardDialog::accept, so the
 * entries keep what was typed and the user can correct it.
 */
#include "shell/clipboard/ClipboardEncryptDialog.h"

#include "shell/clipboard/ClipboardAccess.h"
#include "shell/clipboard/CodePage932Limit.h"
#include "shell/widgets/DialogTemplate.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/PasswordEdit.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

namespace vellora {

ClipboardEncryptDialog::ClipboardEncryptDialog(QWidget* owner, FileFormat fileFormat)
    : ClipboardDialog(owner)
    , format(fileFormat)
{
    DialogTemplate layout(*this, TemplateId::ClipboardEncrypt, UiText(UserTexts::ClipboardEncryptCaption), 239, 203);
    passwordEdit = AddPasswordEdit(layout, DialogItem::Password, 5);
    confirmationEdit = AddPasswordEdit(layout, DialogItem::Confirmation, 25);
    // The limit is the legacy cipher's; age takes a passphrase of any length.
    if (format == FileFormat::Vlx) {
        // Each entry needs a validator of its own, because the validator remembers the text it
        // last accepted. The entry is its parent and deletes it. 50 bytes hold 25 double-byte
        // characters.
        passwordEdit->setValidator(new CodePage932Limit(MaxPasswordBytes, passwordEdit));
        confirmationEdit->setValidator(new CodePage932Limit(MaxPasswordBytes, confirmationEdit));
    }
    AddButtons(layout, 185);
    AddLabel(layout, UiText(UserTexts::PasswordLabel), 10, *passwordEdit);
    AddLabel(layout, UiText(UserTexts::ConfirmationLabel), 30, *confirmationEdit);
    // The preview is 115 high and ends at 65 + 115 = 180, just above the buttons at 185.
    AddPreview(layout, 65, 50);

    LoadClipboardPreview();
    passwordEdit->setFocus();
}

void ClipboardEncryptDialog::accept()
{
    Guard([this] {
        if (format == FileFormat::Age) {
            EncryptToAge();
            return;
        }
        const std::optional<Secret> password = TakePassword(*passwordEdit);
        if (!password) {
            return;
        }
        const std::optional<Secret> confirmation = TakePassword(*confirmationEdit);
        if (!confirmation) {
            return;
        }
        if (*password != *confirmation) {
            MessageBoxes::Show(this, UiText(UserTexts::ConfirmationMismatch));
            return;
        }
        // The result is not needed: a refusal has already been shown in a message box, and the
        // dialog closes either way.
        EncryptClipboard(password->View(), this);
        ClipboardDialog::accept();
    });
}

void ClipboardEncryptDialog::EncryptToAge()
{
    const Secret passphrase = passwordEdit->Utf8Passphrase();
    // Compared before the test for emptiness, so one empty and one filled entry count as a
    // mismatch, while two empty ones get the message about the empty passphrase.
    if (confirmationEdit->Utf8Passphrase() != passphrase) {
        MessageBoxes::Show(this, UiText(UserTexts::ConfirmationMismatch));
        return;
    }
    // EncryptClipboardToAge refuses an empty passphrase too, but the dialog would close after it;
    // testing here keeps it open.
    if (passphrase.Empty()) {
        MessageBoxes::Show(this, UiText(UserTexts::AgeEmptyPassphrase));
        return;
    }
    EncryptClipboardToAge(passphrase, this);
    ClipboardDialog::accept();
}

} // namespace vellora
