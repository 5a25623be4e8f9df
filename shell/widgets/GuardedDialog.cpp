/*
 * Carries an exception past a dialog's modal loop: Guard stores it and rejects the dialog, and
 * exec rethrows it once the loop has ended.
 */
#include "shell/widgets/GuardedDialog.h"

#include <utility>

namespace vellora {

int GuardedDialog::exec()
{
    const int result = QDialog::exec();
    if (failure) {
        // Clears the member as well, so that a later exec does not throw the old failure again.
        std::rethrow_exception(std::exchange(failure, nullptr));
    }
    return result;
}

void GuardedDialog::Guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        failure = std::current_exception();
        reject();
    }
}

} // namespace vellora
