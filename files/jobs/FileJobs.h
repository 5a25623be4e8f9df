#pragma once

#include "age/DecryptionKeys.h"
#include "age/WrappedFileKey.h"
#include "files/jobs/JobSettings.h"
#include "files/jobs/PreparedFile.h"
#include "files/jobs/ProgressSink.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vellora {

// The seconds field (0 to 59) of the current local time; tests pass their own.
using LocalSecondsSource = std::function<int()>;
int CurrentLocalSeconds();

// OutputTaken: another file came under the output's name while the job ran; it was kept, and
// the source was left as it was. Skipped: the file could not be opened with what was given, or
// is damaged (an age file), and was left as it was.
enum class JobOutcome { Completed, WrongPassword, OutputTaken, Skipped };

struct JobResult {
    JobOutcome outcome = JobOutcome::Completed;
    std::string outputPath;
    // deleteSource was asked, but the source is still there: overwritten and its name could not
    // be removed, or left whole as it has other names.
    bool sourceRemains = false;
};

// Each job writes its output beside the source, replacing what was under that name when the job
// started, in the settings' format; they raise FileError for every failure but a file that cannot
// be opened (a wrong password, a damaged age file), which DecryptFile reports as its outcome with
// nothing written.
JobResult EncryptFile(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress,
    const LocalSecondsSource& localSeconds = CurrentLocalSeconds);
JobResult DecryptFile(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress,
    const LocalSecondsSource& localSeconds = CurrentLocalSeconds);

// The jobs as a batch runs them, many at once: everything but putting the output in place and
// shredding the source, which a FileGroup does in the batch's order. A file that cannot be opened
// gives a prepared file with its message and nothing else.
PreparedFile PrepareEncryption(const std::string& sourcePath, const JobSettings& settings, ProgressSink& progress,
    const LocalSecondsSource& localSeconds = CurrentLocalSeconds);
// An age file under the batch's file key, with a payload nonce of its own.
PreparedFile PrepareAgeEncryption(
    const std::string& sourcePath, const JobSettings& settings, const WrappedFileKey& key, ProgressSink& progress);
// A `.VLX` file with the password, an age file (known by its first bytes) with the keys.
PreparedFile PrepareDecryption(
    const std::string& sourcePath, const JobSettings& settings, const DecryptionKeys& keys, ProgressSink& progress);
// The same with the output under a name that the user chose instead of beside the source.
PreparedFile PrepareEncryptionTo(const std::string& sourcePath, const std::string& outputPath,
    const JobSettings& settings, ProgressSink& progress, const LocalSecondsSource& localSeconds = CurrentLocalSeconds);
PreparedFile PrepareAgeEncryptionTo(const std::string& sourcePath, const std::string& outputPath,
    const JobSettings& settings, const WrappedFileKey& key, ProgressSink& progress);
PreparedFile PrepareDecryptionTo(
    const std::string& sourcePath, const std::string& outputPath, const JobSettings& settings, ProgressSink& progress);
// Opens and checks the file; nothing is overwritten before the group puts it in place.
PreparedFile PrepareShredding(const std::string& path);

// What a batch opens age files with: the passphrase and the identities of the settings. Its
// passphrase's derived key is kept for the files of the same scrypt stanza, and wiped with it.
std::shared_ptr<const DecryptionKeys> DecryptionKeysOf(const JobSettings& settings);

// Why a `.VLX` file at the path cannot be had with the settings (their passphrase has no code page
// 932 form, or none was given), or nullopt when they have its password.
std::optional<std::string> LegacyPasswordRefusal(const std::string& path, const JobSettings& settings);
// The wrong-password message for the file at the path.
std::string WrongPasswordMessage(const std::string& path);

} // namespace vellora
