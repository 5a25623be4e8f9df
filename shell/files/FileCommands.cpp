#include "shell/files/FileCommands.h"

#include "files/ShredFile.h"
#include "shell/files/FileDecryptDialog.h"
#include "shell/files/FileEncryptDialog.h"
#include "shell/files/JobBatch.h"
#include "shell/widgets/FileDialogs.h"
#include "shell/widgets/MessageBoxes.h"

#include <QFile>

namespace vellora {
namespace {

// A batch's password leaves memory however the batch ends.
class PasswordWipe {
public:
    explicit PasswordWipe(JobSettings& wiped)
        : settings(wiped)
    {
    }
    ~PasswordWipe() { settings.WipePassword(); }

    PasswordWipe(const PasswordWipe&) = delete;
    PasswordWipe& operator=(const PasswordWipe&) = delete;

private:
    JobSettings& settings;
};

QString DisplayPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString RemainingMessage(const std::vector<std::string>& paths)
{
    constexpr std::size_t Named = 10;
    QString text = QStringLiteral("次のファイルは上書きしましたが、削除できませんでした。");
    for (std::size_t i = 0; i < paths.size() && i < Named; ++i) {
        text += QLatin1Char('\n') + DisplayPath(paths[i]);
    }
    if (paths.size() > Named) {
        text += QStringLiteral("\nほか %1 個のファイル").arg(paths.size() - Named);
    }
    return text;
}

} // namespace

FileCommands::FileCommands(QWidget& parent, SelectionList& selected, JobSettings& settings, ProgressSink& progressSink)
    : window(parent)
    , selection(selected)
    , jobSettings(settings)
    , progress(progressSink)
{
}

void FileCommands::ChooseFiles()
{
    const std::optional<QStringList> chosen = FileDialogs::GetOpenFileNames(&window);
    if (!chosen) {
        return;
    }
    selection.Clear();
    for (const QString& path : *chosen) {
        selection.Append(QFile::encodeName(path).toStdString());
    }
}

void FileCommands::EncryptSelection()
{
    FileEncryptDialog dialog(&window);
    RunPasswordBatch(dialog, EncryptFile, QStringLiteral("暗号化処理が完了しました"));
}

void FileCommands::DecryptSelection()
{
    FileDecryptDialog dialog(&window);
    RunPasswordBatch(dialog, DecryptFile, QStringLiteral("復号化処理が完了しました"));
}

void FileCommands::ShredSelection()
{
    if (!EnsureSelection()) {
        return;
    }
    if (MessageBoxes::Show(&window, QStringLiteral("選択したファイルの削除を行いますか？(undelete不可)"),
            MessageIcon::Warning, MessageButtons::YesNo)
        != MessageAnswer::Yes) {
        return;
    }
    RunBatch(
        [this](JobBatch& batch) {
            bool removed = true;
            batch.Run([this, &removed] { removed = ShredFile(currentPath); });
            return !removed;
        },
        QStringLiteral("シュレッダー処理が完了しました"));
}

bool FileCommands::EnsureSelection()
{
    if (selection.IsEmpty()) {
        ChooseFiles();
    }
    if (selection.IsEmpty()) {
        MessageBoxes::Show(&window, QStringLiteral("ファイルが選択されていません"));
        return false;
    }
    return true;
}

void FileCommands::RunPasswordBatch(FilePasswordDialog& dialog, FileJob job, const QString& completion)
{
    if (!EnsureSelection()) {
        return;
    }
    dialog.SetPaths(selection);
    if (dialog.Exec() != QDialog::Accepted) {
        return;
    }
    jobSettings.password = dialog.Password();
    jobSettings.deleteSource = dialog.DeleteSource();
    const PasswordWipe wipe(jobSettings);
    RunBatch(
        [this, job](JobBatch& batch) {
            JobResult result;
            batch.Run([&] { result = job(currentPath, jobSettings, progress, CurrentLocalSeconds); });
            if (result.outcome == JobOutcome::WrongPassword) {
                batch.ShowMessage(QString::fromStdString(WrongPasswordMessage(currentPath)), MessageIcon::Stop);
            }
            return result.sourceRemains;
        },
        completion);
}

void FileCommands::RunBatch(const BatchStep& step, const QString& completion)
{
    std::vector<std::string> remaining;
    {
        JobBatch batch(window);
        for (const std::string& path : selection) {
            currentPath = path;
            if (step(batch)) {
                remaining.push_back(path);
            }
        }
    }
    selection.Clear();
    MessageBoxes::Show(&window, completion);
    if (!remaining.empty()) {
        MessageBoxes::Show(&window, RemainingMessage(remaining));
    }
}

} // namespace vellora
