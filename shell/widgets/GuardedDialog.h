#pragma once

#include <QDialog>

#include <exception>
#include <functional>

namespace vellora {

// A dialog whose handlers run inside its own modal loop, which no failure may cross: a failure
// ends the dialog with Cancel and comes back out of exec, where the window's dispatch reports it.
class GuardedDialog : public QDialog {
    Q_OBJECT

public:
    // Runs the dialog modally; throws what one of its handlers threw.
    int exec() override;

protected:
    using QDialog::QDialog;

    void Guard(const std::function<void()>& handler);

private:
    std::exception_ptr failure;
};

} // namespace vellora
