#include "shell/MainToolWindow.h"

namespace vellora {

// The clipboard commands have nothing to do yet.
void MainToolWindow::OnCripLock() { }

void MainToolWindow::OnCripUnlock() { }

} // namespace vellora
