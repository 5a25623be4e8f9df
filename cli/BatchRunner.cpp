/*
 * Runs a FileBatch over a selection and turns its outcome into an exit status. Batches that
 * replace files go first through LeaveOutExisting, which drops the files whose output must stay
 * and gathers consent for the others; Run passes that consent to the batch. Meanwhile
 * TerminalBatchView prints the batch's messages and turns a raised interrupt flag into an
 * exception. The runner and the view borrow the same streams and progress bar, which must outlive
 * them.
 */
#include "cli/BatchRunner.h"

#include "cli/CliFailure.h"
#include "cli/InterruptFlag.h"
#include "cli/TerminalPrompt.h"
#include "cli/TerminalText.h"
#include "files/io/FileError.h"
#include "files/jobs/FileJobs.h"
#include "texts/UserTexts.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellora {
namespace {

// The batch on the terminal. Every block of a job reports through here, and so does the start
// of every file: a signal that has come stops the batch at the next of them, and the job's
// unfinished output goes as the job unwinds.
class TerminalBatchView : public FileBatchView, private ProgressSink {
public:
    TerminalBatchView(std::ostream& output, std::ostream& errors, TerminalProgressBar& progressBar, bool barShown,
        bool errorsOnTerminal)
        : out(output)
        , err(errors)
        , bar(progressBar)
        , shown(barShown)
        , onTerminal(errorsOnTerminal)
    {
    }

    void FileStarting(std::size_t number, std::size_t count) override
    {
        InterruptFlag::ThrowIfRaised();
        if (shown) {
            bar.StartFile(number, count);
        }
    }

    ProgressSink& Progress() override { return *this; }
    void Checkpoint() override { InterruptFlag::ThrowIfRaised(); }

    void ShowFileSkipped(const std::string& message) override
    {
        // The bar is cleared before any message, so that the text does not land on the line where
        // it is drawn.
        bar.Clear();
        err << Shown(message) << std::endl;
    }

    void ShowFileError(const FileError& error) override
    {
        bar.Clear();
        err << Shown(FileErrorMessage(error)) << std::endl;
    }

    void ShowCompleted(std::string_view message) override
    {
        bar.Clear();
        out << message << std::endl;
    }

    void ShowNotRemoved(std::string_view heading, const std::vector<std::string>& lines) override
    {
        bar.Clear();
        err << heading << std::endl;
        for (const std::string& line : lines) {
            err << "  " << Shown(line) << std::endl;
        }
    }

private:
    // Messages hold names, which may hold anything.
    std::string Shown(const std::string& text) const { return onTerminal ? ShownOnTerminal(text) : text; }

    void SetRange(int minimum, int maximum) override
    {
        InterruptFlag::ThrowIfRaised();
        bar.SetRange(minimum, maximum);
    }

    void SetPosition(std::int64_t position) override
    {
        // Checked before drawing, so an interrupted job leaves by the exception without another
        // update of the bar.
        InterruptFlag::ThrowIfRaised();
        bar.SetPosition(position);
    }

    std::ostream& out;
    std::ostream& err;
    TerminalProgressBar& bar;
    bool shown;
    bool onTerminal;
};

} // namespace

BatchRunner::BatchRunner(std::ostream& output, std::ostream& errors, TerminalProgressBar& progressBar,
    bool errorsOnTerminal, std::size_t jobs)
    : out(output)
    , err(errors)
    , progress(progressBar)
    , onTerminal(errorsOnTerminal)
    , jobCount(jobs)
{
}

int BatchRunner::Encrypt(SelectionList& files, const JobSettings& settings, bool force)
{
    return RunReplacing(FileBatch::Encryption(settings), files, force);
}

int BatchRunner::Decrypt(SelectionList& files, const JobSettings& settings, bool force)
{
    return RunReplacing(FileBatch::Decryption(settings), files, force);
}

int BatchRunner::RunReplacing(const FileBatch& batch, SelectionList& files, bool force)
{
    ReplaceConsent consent;
    const bool leftOut = LeaveOutExisting(batch, files, force, consent);
    // Nothing is left to run, because each file was left out or the list came empty; both count as
    // failure.
    if (files.IsEmpty()) {
        return ExitFailure;
    }
    const int status = Run(batch, files, true, consent);
    // One file left out makes the status a failure even if the rest succeed: with three files and
    // one answer of no, two are processed and ExitFailure is returned.
    return leftOut ? ExitFailure : status;
}

bool BatchRunner::LeaveOutExisting(const FileBatch& batch, SelectionList& files, bool force, ReplaceConsent& consent)
{
    std::unique_ptr<TerminalPrompt> terminal;
    // Kept apart from the pointer, which may still be null after Open: without a terminal, opening
    // is tried once and not again for each file.
    bool terminalOpened = false;
    bool leftOut = false;
    // Removes from the caller's own list: returning true drops the file, false keeps it.
    files.RemoveIf([&](const std::string& path) {
        const std::optional<std::string> output = batch.ExistingOutput(path);
        if (!output) {
            return false;
        }
        // The very file that is there now, and nothing that comes under the name later.
        ReplaceConsent asked;
        // Recorded before the question and merged only on a yes, so the consent covers the file as
        // it was when asked about, not one that appeared while the question waited.
        asked.Agree(*output);
        if (force) {
            consent.Agree(*output);
            return false;
        }
        if (!terminalOpened) {
            terminal = TerminalPrompt::Open();
            terminalOpened = true;
        }
        // The question goes to the terminal, so its name is always shown escaped there.
        if (terminal && terminal->AskYesNo(FillText(UserTexts::ReplaceOneQuestion, { ShownOnTerminal(*output) }))) {
            consent.Merge(asked);
            return false;
        }
        // Printed only when nobody could be asked; after an answer of no, the file is dropped
        // without a message.
        if (!terminal) {
            const std::string refusal = FillText(UserTexts::OutputExists, { *output });
            err << (onTerminal ? ShownOnTerminal(refusal) : refusal) << std::endl;
        }
        leftOut = true;
        return true;
    });
    return leftOut;
}

int BatchRunner::Shred(SelectionList& files)
{
    // Runs without the bar's file counter and with an empty consent, as the default argument
    // gives.
    return Run(FileBatch::Shredding(), files, false);
}

int BatchRunner::Run(const FileBatch& batch, SelectionList& files, bool showProgress, const ReplaceConsent& consent)
{
    TerminalBatchView view(out, err, progress, showProgress, onTerminal);
    FileBatch::Result result;
    try {
        result = batch.Run(files, view, jobCount, consent);
    } catch (const Interrupted&) {
        // The bar is cleared here because the exception skips the view's messages; the interrupt
        // then goes on to the caller, so no exit status is returned.
        progress.Clear();
        throw;
    }
    return result.AllDone() ? ExitSuccess : ExitFailure;
}

} // namespace vellora
