#include "cli/BatchRunner.h"

#include "cli/CliFailure.h"
#include "cli/InterruptFlag.h"
#include "files/FileError.h"
#include "files/FileJobs.h"
#include "files/ShredFile.h"

#include <vector>

namespace vellora {

namespace {

constexpr std::string_view EncryptionFinished = "暗号化処理が完了しました";
constexpr std::string_view DecryptionFinished = "復号化処理が完了しました";
constexpr std::string_view ShreddingFinished = "シュレッダー処理が完了しました";

// The progress bar as a job sees it, and the place where a job stops when a signal has come:
// every block reports here, and the job's unfinished output goes as the job unwinds.
class InterruptingProgress : public ProgressSink {
public:
    explicit InterruptingProgress(ProgressSink& progressBar)
        : bar(progressBar)
    {
    }

    void SetRange(int minimum, int maximum) override
    {
        InterruptFlag::ThrowIfRaised();
        bar.SetRange(minimum, maximum);
    }

    void SetPosition(std::int64_t position) override
    {
        InterruptFlag::ThrowIfRaised();
        bar.SetPosition(position);
    }

private:
    ProgressSink& bar;
};

} // namespace

BatchRunner::BatchRunner(std::ostream& output, std::ostream& errors, TerminalProgressBar& progressBar)
    : out(output)
    , err(errors)
    , progress(progressBar)
{
}

int BatchRunner::Encrypt(const SelectionList& files, const JobSettings& settings)
{
    InterruptingProgress jobProgress(progress);
    return Run(files, EncryptionFinished, true, [&](const std::string& path) {
        return FileOutcome { false, EncryptFile(path, settings, jobProgress).sourceRemains };
    });
}

int BatchRunner::Decrypt(const SelectionList& files, const JobSettings& settings)
{
    InterruptingProgress jobProgress(progress);
    return Run(files, DecryptionFinished, true, [&](const std::string& path) {
        const JobResult result = DecryptFile(path, settings, jobProgress);
        return FileOutcome { result.outcome == JobOutcome::WrongPassword, result.sourceRemains };
    });
}

int BatchRunner::Shred(const SelectionList& files)
{
    return Run(files, ShreddingFinished, false, [](const std::string& path) {
        return FileOutcome { false, !ShredFile(path) };
    });
}

int BatchRunner::Run(const SelectionList& files, std::string_view completion, bool showProgress, const FileWork& work)
{
    std::vector<std::string> remaining;
    int status = ExitSuccess;
    std::size_t number = 0;
    try {
        for (const std::string& path : files) {
            InterruptFlag::ThrowIfRaised();
            if (showProgress) {
                progress.StartFile(++number, files.Size());
            }
            const FileOutcome outcome = work(path);
            if (outcome.wrongPassword) {
                progress.Clear();
                err << WrongPasswordMessage(path) << std::endl;
                status = ExitFailure;
            }
            if (outcome.sourceRemains) {
                remaining.push_back(path);
            }
        }
    } catch (const FileError& error) {
        progress.Clear();
        err << FileErrorMessage(error) << std::endl;
        NameRemainingFiles(remaining);
        return ExitFailure;
    } catch (const Interrupted&) {
        progress.Clear();
        NameRemainingFiles(remaining);
        throw;
    }
    progress.Clear();
    out << completion << std::endl;
    NameRemainingFiles(remaining);
    return status;
}

void BatchRunner::NameRemainingFiles(const std::vector<std::string>& remaining)
{
    if (remaining.empty()) {
        return;
    }
    err << "次のファイルは 0xFE で上書きしましたが、削除できませんでした:" << std::endl;
    for (const std::string& path : remaining) {
        err << "  " << path << std::endl;
    }
}

} // namespace vellora
