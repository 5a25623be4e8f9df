#pragma once

#include "files/batch/FileBatch.h"
#include "files/batch/SelectionList.h"
#include "files/format/FileFormat.h"
#include "files/jobs/JobSettings.h"
#include "files/jobs/ProgressSink.h"
#include "shell/files/JobBatch.h"

#include <QString>

#include <functional>
#include <string_view>
#include <vector>

class QWidget;

namespace vellora {

class FilePasswordDialog;

// The window's side of the file commands: choosing files, and the encryption, decryption and
// shredding batches over the selection with their dialogs and messages. It works on the state
// that the window owns and hands in.
class FileCommands {
public:
    FileCommands(QWidget& window, SelectionList& selection, JobSettings& jobSettings, ProgressSink& progress);

    // What EncryptSelection writes; a decryption's dialog also takes, with age, a password that
    // code page 932 cannot hold.
    void SetFormat(FileFormat format) { newFileFormat = format; }

    // The open-file dialog; on OK its files replace the selection.
    void ChooseFiles();
    void EncryptSelection();
    void DecryptSelection();
    // Asks first; shreds nothing unless the answer is Yes.
    void ShredSelection();

    // A message box's text for a batch's list of files (or of folders) under its heading: the
    // first few, then how many more.
    static QString ListMessage(std::string_view heading, const std::vector<std::string>& paths);

private:
    // Runs the file-open dialog when nothing is selected; false (after saying so) when still nothing is.
    bool EnsureSelection();
    // The batch is made from jobSettings once the dialog's answers fill them, since it takes the
    // keys it needs from them when it is made.
    void RunPasswordBatch(FilePasswordDialog& dialog, const std::function<FileBatch()>& makeBatch);
    void RunBatch(const FileBatch& batch, JobBatch::Cursor cursor, const ReplaceConsent& consent = {});

    QWidget& window;
    SelectionList& selection;
    JobSettings& jobSettings;
    ProgressSink& progress;
    FileFormat newFileFormat = FileFormat::Vlx;
};

} // namespace vellora
