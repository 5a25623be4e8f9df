#include "shell/widgets/FileDialogs.h"

#include "shell/widgets/SeamHandler.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace vellora {
namespace {

// Multiple selection that takes typed names whether or not they exist; the job that opens a
// missing one reports it.
class OpenFilesDialog : public QFileDialog {
public:
    OpenFilesDialog(QWidget* parent, const QString& caption)
        : QFileDialog(parent, caption)
    {
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
        // The desktop's own dialogs keep lists of recently chosen files.
        setOption(QFileDialog::DontUseNativeDialog);
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const bool allExist
            = std::all_of(chosen.begin(), chosen.end(), [](const QString& path) { return QFileInfo::exists(path); });
        if (allExist) {
            // Files as chosen, or a typed folder that the dialog then opens.
            QFileDialog::accept();
        } else {
            QDialog::accept();
        }
    }
};

// The dialog writes its history and last folder into the user's configuration as it closes,
// which would tell anyone later which files were chosen. While this lives the user's settings
// point beneath /dev/null, where no folder can ever be made, so nothing is read or written.
class SettingsOffDisk {
public:
    SettingsOffDisk() { Point(QStringLiteral("/dev/null/vellora")); }
    ~SettingsOffDisk() { Point(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)); }

    SettingsOffDisk(const SettingsOffDisk&) = delete;
    SettingsOffDisk& operator=(const SettingsOffDisk&) = delete;

private:
    static void Point(const QString& folder)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }
};

} // namespace

std::optional<QStringList> FileDialogs::GetOpenFileNames(QWidget* parent)
{
    if (const auto& handler = SeamHandler<FileDialogs::Handler>()) {
        return handler();
    }
    const SettingsOffDisk noTrace;
    OpenFilesDialog dialog(parent, UiText(UserTexts::FileOpenTip));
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
