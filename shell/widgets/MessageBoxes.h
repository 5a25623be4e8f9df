#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vellora {

enum class MessageIcon { Warning, Stop };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// One message box as the program asks for it.
struct MessageRequest {
    QString text;
    MessageIcon icon = MessageIcon::Warning;
    MessageButtons buttons = MessageButtons::Ok;
    // Shown on request under the text, such as the files a question is about; empty for none.
    QString details;
};

// Every message box of the program goes through here, so a test can answer it in advance.
// Texts are shown as they are, never as markup: a path may hold "<i>". A Yes/No question has
// No as its default button, so that Enter alone never says yes.
class MessageBoxes {
public:
    using Handler = std::function<MessageAnswer(const MessageRequest& request)>;

    // A modal box captioned with the application name; returns the button pressed.
    static MessageAnswer Show(QWidget* parent, const QString& text, MessageIcon icon = MessageIcon::Warning,
        MessageButtons buttons = MessageButtons::Ok);
    static MessageAnswer Show(QWidget* parent, const MessageRequest& request);

    // Replaces the real boxes by the handler; an empty handler restores them.
    static void SetHandler(Handler handler);
};

} // namespace vellora
