#pragma once

#include "cli/TerminalProgressBar.h"
#include "files/batch/FileBatch.h"
#include "files/batch/SelectionList.h"
#include "files/jobs/JobSettings.h"

#include <cstddef>
#include <ostream>

namespace vellora {

// Runs one batch over the files named on the command line, by the rule every front end follows
// (FileBatch), on this process's streams: the completion on standard output, everything else on
// standard error. A signal stops the batch between blocks. Returns the exit status.
class BatchRunner {
public:
    // errorsOnTerminal: errors go to a terminal, where names show their control characters escaped.
    // jobs: the files worked on at the same time.
    BatchRunner(std::ostream& output, std::ostream& errors, TerminalProgressBar& progressBar, bool errorsOnTerminal,
        std::size_t jobs);

    // force: outputs already there are replaced without asking.
    int Encrypt(SelectionList& files, const JobSettings& settings, bool force);
    int Decrypt(SelectionList& files, const JobSettings& settings, bool force);
    int Shred(SelectionList& files);
    // Any batch whose outputs replace files only as Encrypt and Decrypt do.
    int RunReplacing(const FileBatch& batch, SelectionList& files, bool force);

private:
    int Run(const FileBatch& batch, SelectionList& files, bool showProgress, const ReplaceConsent& consent = {});
    // Leaves out the files whose output is already there unless the terminal's answer is yes (or
    // force says yes to all), and agrees to replace the others as they are now; without a
    // terminal each is named. Returns whether any was left out.
    bool LeaveOutExisting(const FileBatch& batch, SelectionList& files, bool force, ReplaceConsent& consent);

    std::ostream& out;
    std::ostream& err;
    TerminalProgressBar& progress;
    bool onTerminal;
    std::size_t jobCount;
};

} // namespace vellora
