/*
 * Asks the user through a modal QMessageBox or, when a handler is set, lets that handler answer
 * instead. The short form of Show packs its arguments into a MessageRequest and passes it to the
 * full one, so the handler sees both kinds of call.
 */
#include "shell/widgets/MessageBoxes.h"

#include "shell/widgets/SeamHandler.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace vellora {

MessageAnswer MessageBoxes::Show(QWidget* parent, const QString& text, MessageIcon icon, MessageButtons buttons)
{
    return Show(parent, MessageRequest { text, icon, buttons, {} });
}

MessageAnswer MessageBoxes::Show(QWidget* parent, const MessageRequest& request)
{
    if (const auto& handler = SeamHandler<MessageBoxes::Handler>()) {
        return handler(request);
    }
    const bool question = request.buttons == MessageButtons::YesNo;
    QMessageBox box(request.icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning,
        QCoreApplication::applicationName(), request.text,
        question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    if (!request.details.isEmpty()) {
        box.setDetailedText(request.details);
    }
    if (question) {
        box.setDefaultButton(QMessageBox::No);
        // Escape and closing the window count as No as well, so dismissing a question never agrees
        // to it.
        box.setEscapeButton(QMessageBox::No);
    }
    const int pressed = box.exec();
    if (!question) {
        return MessageAnswer::Ok;
    }
    return pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void MessageBoxes::SetHandler(Handler handler)
{
    SeamHandler<MessageBoxes::Handler>() = std::move(handler);
}

} // namespace vellora
