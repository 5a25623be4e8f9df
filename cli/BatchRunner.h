#pragma once

#include "cli/TerminalProgressBar.h"
#include "files/JobSettings.h"
#include "files/SelectionList.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace vellora {

// Runs one batch over the selection in its order, as the window does: a wrong password is
// reported and the batch goes on, a file error is reported and ends the batch. Returns the
// exit status.
class BatchRunner {
public:
    BatchRunner(std::ostream& output, std::ostream& errors, TerminalProgressBar& progressBar);

    int Encrypt(const SelectionList& files, const JobSettings& settings);
    int Decrypt(const SelectionList& files, const JobSettings& settings);
    int Shred(const SelectionList& files);

private:
    struct FileOutcome {
        bool wrongPassword = false;
        bool sourceRemains = false;
    };
    using FileWork = std::function<FileOutcome(const std::string& path)>;

    int Run(const SelectionList& files, std::string_view completion, bool showProgress, const FileWork& work);
    void NameRemainingFiles(const std::vector<std::string>& remaining);

    std::ostream& out;
    std::ostream& err;
    TerminalProgressBar& progress;
};

} // namespace vellora
