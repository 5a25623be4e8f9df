#pragma once

#include <functional>

class QWidget;

namespace vellora {

// What a command came from, which names an unexpected failure of it: a button's click, a
// message to the window (a drop, a menu choice, files handed over), or a command that no control
// sent (F1's help).
enum class CommandOrigin { Control, Message, NoControl };

// Runs a command and reports what it failed with in one message box, so that no failure leaves
// the command and the window stays usable: a file error with its message, a lack of memory,
// and any other failure as an internal error, or as a failed command when no control sent it.
class CommandDispatch {
public:
    static void Run(QWidget* window, CommandOrigin origin, const std::function<void()>& command);
};

} // namespace vellora
