#pragma once

#include "cli/CliOptions.h"
#include "files/jobs/JobSettings.h"
#include "files/jobs/StreamJob.h"

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace vellora {

class SelectionList;

// vellora-cli: parses the command line, gets the password or the confirmation and runs the
// command. Returns the exit status.
class CliApplication {
public:
    // errorsColumns: the width of the terminal that errors go to, 0 when they go to no terminal;
    // the progress bar is drawn there.
    CliApplication(std::istream& input, std::ostream& output, std::ostream& errors, int errorsColumns);

    int Run(std::span<const std::string> arguments);

private:
    int RunCommand(const CliOptions& options);
    int RunFileJobs(const CliOptions& options);
    // Writes the job's output to standard output as it comes (once the input has ended, when it
    // is typed at the terminal that shows it), the input read from the path or from standard
    // input, in either format.
    int RunToStandardOutput(CipherDirection direction, const std::string& inputPath, const JobSettings& settings);
    int RunShred(const CliOptions& options);
    int RunClipText(const CliOptions& options);
    static SelectionList SelectionOf(const CliOptions& options);

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    int progressColumns;
};

} // namespace vellora
