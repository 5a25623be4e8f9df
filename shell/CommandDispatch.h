#pragma once

#include <functional>

class QWidget;

namespace vellora {

// Runs a command and reports what it failed with in one message box, so that no failure leaves
// the command and the window stays usable: a file error with its message, a lack of memory,
// and any other failure as an internal error.
class CommandDispatch {
public:
    static void Run(QWidget* window, const std::function<void()>& command);
};

} // namespace vellora
