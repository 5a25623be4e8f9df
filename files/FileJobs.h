#pragma once

#include "files/JobSettings.h"
#include "files/ProgressSink.h"

#include <functional>
#include <string>

namespace vellora {

// The seconds field (0 to 59) of the current local time; tests pass their own.
using LocalSecondsSource = std::function<int()>;
int CurrentLocalSeconds();

enum class JobOutcome { Completed, WrongPassword };

struct JobResult {
    JobOutcome outcome = JobOutcome::Completed;
    std::string outputPath;
    // deleteSource was asked and the source was overwritten, but it could not be removed.
    bool sourceRemains = false;
};

// Each job writes its output beside the source; they raise FileError for every failure but a
// wrong password, which DecryptFile reports as its outcome with nothing written.
JobResult EncryptFile(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress,
    const LocalSecondsSource& localSeconds = CurrentLocalSeconds);
JobResult DecryptFile(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress,
    const LocalSecondsSource& localSeconds = CurrentLocalSeconds);

// The wrong-password message for the file at the path.
std::string WrongPasswordMessage(const std::string& path);

} // namespace vellora
