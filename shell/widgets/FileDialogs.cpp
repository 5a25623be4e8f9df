#include "shell/widgets/FileDialogs.h"

#include "shell/widgets/SeamHandler.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QFileDialog>

namespace vellora {

std::optional<QStringList> FileDialogs::GetOpenFileNames(QWidget* parent)
{
    if (const auto& handler = SeamHandler<FileDialogs::Handler>()) {
        return handler();
    }
    QFileDialog dialog(parent, UiText(UserTexts::FileOpenTip));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedFiles();
}

void FileDialogs::SetHandler(Handler handler)
{
    SeamHandler<FileDialogs::Handler>() = std::move(handler);
}

} // namespace vellora
