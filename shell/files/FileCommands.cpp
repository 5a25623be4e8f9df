#include "shell/files/FileCommands.h"

#include "files/io/FileError.h"
#include "shell/files/FileDecryptDialog.h"
#include "shell/files/FileEncryptDialog.h"
#include "shell/files/JobBatch.h"
#include "shell/widgets/FileDialogs.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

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

// For a question's details, which have room for every path.
QString OnePerLine(const std::vector<std::string>& paths)
{
    QString listed;
    for (const std::string& path : paths) {
        listed += (listed.isEmpty() ? QString() : QStringLiteral("\n")) + DisplayPath(path);
    }
    return listed;
}

// Yes/No with the paths in the details; true only for Yes.
bool AskAbout(QWidget& window, const std::string& question, const std::vector<std::string>& paths)
{
    const MessageRequest request { UiText(question), MessageIcon::Warning, MessageButtons::YesNo, OnePerLine(paths) };
    return MessageBoxes::Show(&window, request) == MessageAnswer::Yes;
}

// The batch in the window, run on the worker thread of a JobBatch: every message in a box over
// the window, which the window's thread shows while the batch waits.
class WindowBatchView : public FileBatchView {
public:
    WindowBatchView(JobBatch& jobBatch, ProgressSink& progressSink)
        : batch(jobBatch)
        , progress(progressSink)
    {
    }

    // The jobs set the bar's range themselves; the window has no other place to stop a batch.
    void FileStarting(std::size_t, std::size_t) override { }
    ProgressSink& Progress() override { return progress; }

    void ShowFileSkipped(const std::string& message) override { batch.ShowMessage(UiText(message), MessageIcon::Stop); }
    void ShowFileError(const FileError& error) override
    {
        batch.ShowMessage(UiText(FileErrorMessage(error)), MessageIcon::Stop);
    }
    void ShowCompleted(std::string_view message) override { batch.ShowMessage(UiText(message)); }
    void ShowNotRemoved(std::string_view heading, const std::vector<std::string>& lines) override
    {
        batch.ShowMessage(FileCommands::ListMessage(heading, lines));
    }

private:
    JobBatch& batch;
    ProgressSink& progress;
};

} // namespace

FileCommands::FileCommands(QWidget& parent, SelectionList& selected, JobSettings& settings, ProgressSink& progressSink)
    : window(parent)
    , selection(selected)
    , jobSettings(settings)
    , progress(progressSink)
{
}

// A message box has room for the first few paths only.
QString FileCommands::ListMessage(std::string_view heading, const std::vector<std::string>& paths)
{
    constexpr std::size_t Named = 10;
    QString text = UiText(heading);
    for (std::size_t i = 0; i < paths.size() && i < Named; ++i) {
        text += QLatin1Char('\n') + DisplayPath(paths[i]);
    }
    if (paths.size() > Named) {
        const std::string_view more
            = heading == UserTexts::FoldersNotRead ? UserTexts::MoreFoldersNotRead : UserTexts::MoreSourcesNotRemoved;
        text += QLatin1Char('\n') + UiText(FillText(more, { std::to_string(paths.size() - Named) }));
    }
    return text;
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
    FileEncryptDialog dialog(&window, newFileFormat);
    jobSettings.format = newFileFormat;
    RunPasswordBatch(dialog, [this] { return FileBatch::Encryption(jobSettings); });
}

void FileCommands::DecryptSelection()
{
    FileDecryptDialog dialog(&window, newFileFormat);
    RunPasswordBatch(dialog, [this] { return FileBatch::Decryption(jobSettings); });
}

void FileCommands::ShredSelection()
{
    if (!EnsureSelection()) {
        return;
    }
    // The files are named in the details: the question stays short however many there are.
    const std::vector<std::string> paths(selection.begin(), selection.end());
    if (!AskAbout(window, ShredQuestionFor(paths.size()), paths)) {
        return;
    }
    // Shredding shows no wait cursor; the encryption and decryption jobs do.
    RunBatch(FileBatch::Shredding(), JobBatch::Cursor::Unchanged);
}

bool FileCommands::EnsureSelection()
{
    if (selection.IsEmpty()) {
        ChooseFiles();
    }
    if (selection.IsEmpty() && !selection.UnreadFolders().empty()) {
        // They are why nothing is selected, so they are named instead.
        MessageBoxes::Show(&window, ListMessage(UserTexts::FoldersNotRead, selection.UnreadFolders()));
        return false;
    }
    if (selection.IsEmpty()) {
        MessageBoxes::Show(&window, UiText(UserTexts::NothingSelected));
        return false;
    }
    return true;
}

void FileCommands::RunPasswordBatch(FilePasswordDialog& dialog, const std::function<FileBatch()>& makeBatch)
{
    if (!EnsureSelection()) {
        return;
    }
    dialog.SetPaths(selection);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    jobSettings.password = dialog.TakePassword();
    jobSettings.passphrase = dialog.TakePassphrase();
    jobSettings.deleteSource = dialog.DeleteSource();
    const PasswordWipe wipe(jobSettings);
    const FileBatch batch = makeBatch();
    // Asked once for the whole batch; No leaves every file as it was.
    const std::vector<std::string> existing = batch.ExistingOutputs(selection);
    // Agreed to as the files are when they are named, so that nothing saved later is replaced.
    ReplaceConsent offered;
    for (const std::string& output : existing) {
        offered.Agree(output);
    }
    if (!existing.empty() && !AskAbout(window, ReplaceQuestionFor(existing.size()), existing)) {
        return;
    }
    RunBatch(batch, JobBatch::Cursor::Wait, offered);
}

void FileCommands::RunBatch(const FileBatch& batch, JobBatch::Cursor cursor, const ReplaceConsent& consent)
{
    JobBatch jobBatch(window, cursor);
    WindowBatchView view(jobBatch, progress);
    jobBatch.Run([&] { batch.Run(selection, view, AvailableCores(), consent); });
}

} // namespace vellora
