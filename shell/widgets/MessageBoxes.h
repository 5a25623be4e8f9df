#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vellora {

enum class MessageIcon { Warning, Stop };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Every message box of the program goes through here, so a test can answer it in advance.
class MessageBoxes {
public:
    using Handler = std::function<MessageAnswer(const QString& text, MessageIcon icon, MessageButtons buttons)>;

    // A modal box captioned with the application name; returns the button pressed.
    static MessageAnswer Show(QWidget* parent, const QString& text, MessageIcon icon = MessageIcon::Warning,
        MessageButtons buttons = MessageButtons::Ok);

    // Replaces the real boxes by the handler; an empty handler restores them.
    static void SetHandler(Handler handler);
};

} // namespace vellora
