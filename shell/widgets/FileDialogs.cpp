#include "shell/widgets/FileDialogs.h"

#include "shell/widgets/SeamHandler.h"

#include <QFileDialog>

namespace vellora {

std::optional<QStringList> FileDialogs::GetOpenFileNames(QWidget* parent)
{
    if (const auto& handler = SeamHandler<FileDialogs::Handler>()) {
        return handler();
    }
    QFileDialog dialog(parent, QStringLiteral("ファイルを選択"));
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
