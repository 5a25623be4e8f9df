#pragma once

#include "files/FileJobs.h"
#include "files/JobSettings.h"
#include "files/SelectionList.h"

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace vellora {

class FilePasswordDialog;
class JobBatch;

// The window's side of the file commands: choosing files, and the encryption, decryption and
// shredding batches over the selection with their dialogs and messages. It works on the state
// that the window owns and hands in.
class FileCommands {
public:
    FileCommands(QWidget& window, SelectionList& selection, JobSettings& jobSettings, ProgressSink& progress);

    // The open-file dialog; on OK its files replace the selection.
    void ChooseFiles();
    void EncryptSelection();
    void DecryptSelection();
    // Asks first; shreds nothing unless the answer is Yes.
    void ShredSelection();

private:
    using FileJob = JobResult (*)(const std::string&, const JobSettings&, ProgressSink&, const LocalSecondsSource&);
    // One step of a batch on currentPath; returns whether the file was overwritten but remains.
    using BatchStep = std::function<bool(JobBatch& batch)>;

    // Runs the file-open dialog when nothing is selected; false (after saying so) when still nothing is.
    bool EnsureSelection();
    void RunPasswordBatch(FilePasswordDialog& dialog, FileJob job, const QString& completion);
    void RunBatch(const BatchStep& step, const QString& completion);

    QWidget& window;
    SelectionList& selection;
    JobSettings& jobSettings;
    ProgressSink& progress;
    std::string currentPath;
};

} // namespace vellora
