#include "shell/MainToolWindow.h"

#include "shell/clipboard/ClipboardDecryptDialog.h"
#include "shell/clipboard/ClipboardEncryptDialog.h"

namespace vellora {

// Each dialog does its whole work itself; its result is of no further use here.
void MainToolWindow::OnCripLock()
{
    ClipboardEncryptDialog dialog(this);
    dialog.exec();
}

void MainToolWindow::OnCripUnlock()
{
    ClipboardDecryptDialog dialog(this);
    dialog.exec();
}

} // namespace vellora
