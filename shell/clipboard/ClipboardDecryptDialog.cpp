#include "shell/clipboard/ClipboardDecryptDialog.h"

#include "shell/clipboard/ClipboardAccess.h"
#include "shell/widgets/DialogTemplate.h"

#include <QLineEdit>
#include <QPushButton>

namespace vellora {

ClipboardDecryptDialog::ClipboardDecryptDialog(QWidget* owner)
    : ClipboardDialog(owner)
{
    DialogTemplate layout(*this, QStringLiteral("クリップボードの復号化"), 239, 185);
    QPushButton* ok = AddButtons(layout, 165);
    passwordEdit = AddPasswordEdit(layout, 1000, 5);
    AddLabel(layout, QStringLiteral("パスワード："), 10, *passwordEdit);
    AddPreview(layout, 45, 30);

    LoadClipboardPreview();
    ok->setFocus();
}

void ClipboardDecryptDialog::accept()
{
    Guard([this] {
        if (!TakePassword(*passwordEdit, password)) {
            return;
        }
        DecryptClipboard(password, this);
        ClipboardDialog::accept();
    });
}

} // namespace vellora
