#include "shell/widgets/MessageBoxes.h"

#include "shell/widgets/SeamHandler.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace vellora {

MessageAnswer MessageBoxes::Show(QWidget* parent, const QString& text, MessageIcon icon, MessageButtons buttons)
{
    if (const auto& handler = SeamHandler<MessageBoxes::Handler>()) {
        return handler(text, icon, buttons);
    }
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning,
        QCoreApplication::applicationName(), text,
        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    const int pressed = box.exec();
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    return pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void MessageBoxes::SetHandler(Handler handler)
{
    SeamHandler<MessageBoxes::Handler>() = std::move(handler);
}

} // namespace vellora
