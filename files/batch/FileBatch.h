#pragma once

#include "files/batch/PreparationPool.h"
#include "files/batch/SelectionList.h"
#include "files/io/FileError.h"
#include "files/io/ReplaceConsent.h"
#include "files/jobs/FileGroup.h"
#include "files/jobs/FileJobs.h"
#include "files/jobs/JobSettings.h"
#include "files/jobs/ProgressSink.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

// What a front end shows of a file batch, and where it may stop it. The batch calls it on the
// thread that runs the batch, never on another.
class FileBatchView {
public:
    virtual ~FileBatchView() = default;

    // The file of this number (from 1) out of count comes next. A front end that stops the
    // batch throws here; the batch still names the files it could not remove.
    virtual void FileStarting(std::size_t number, std::size_t count) = 0;
    // Where the jobs report their progress; also a place to stop the batch from.
    virtual ProgressSink& Progress() = 0;

    // A job's message about a file that it skipped; the batch goes on with the next file.
    virtual void ShowFileSkipped(const std::string& message) = 0;
    // The failure that ended the batch.
    virtual void ShowFileError(const FileError& error) = 0;
    // Everything before this point is in place. A front end that stops the batch may throw here
    // too: it is the last place before the completion.
    virtual void Checkpoint() { }
    virtual void ShowCompleted(std::string_view message) = 0;
    // The heading, then its lines, never empty, each naming a path: the sources that are still
    // there although they were to be shredded, in the batch's order, each with why, or the
    // folders that could not be read.
    virtual void ShowNotRemoved(std::string_view heading, const std::vector<std::string>& lines) = 0;
};

// One command's work over the selection, the same for every front end. The files are worked on
// several at a time and put in place in groups, and everything the user sees happens as if they
// were taken one by one, head to tail. A file that its job skips (a wrong password) is reported and the next one
// follows; a FileError is reported and ends the batch, no later file is touched and the selection stays as it was; only
// a whole batch clears the selection and reports its completion. However the batch ends, the files that were
// overwritten but could not be removed are named last, and then the folders that could not be read, whose files the
// batch could not take.
class FileBatch {
public:
    using FileWork = PreparationPool::Work;

    struct Result {
        bool completed = false;
        // Files left as they were: a wrong password, or an output name that another file took.
        std::size_t skipped = 0;
        std::vector<FileGroup::KeptSource> kept;
        std::vector<std::string> unreadFolders;

        // Whether the batch did all it was asked, for an exit status.
        bool AllDone() const { return completed && skipped == 0 && kept.empty() && unreadFolders.empty(); }
    };

    // The jobs read the settings while the batch runs. An encryption to age shares one file key
    // (BatchFileKey: AgeError EmptyPassphrase here for an empty passphrase); the keys that open a
    // decryption's age files, and the key derived from the passphrase for each scrypt stanza,
    // live as long as the batch and are wiped with it.
    static FileBatch Encryption(const JobSettings& settings, LocalSecondsSource localSeconds = CurrentLocalSeconds);
    static FileBatch Decryption(const JobSettings& settings);
    static FileBatch Shredding();

    // Where a file's work puts its output; nullopt when it makes none (or the name has none).
    using OutputName = std::function<std::optional<std::string>(const std::string& path)>;

    FileBatch(FileWork work, std::string_view completion, OutputName outputName = {});

    // The outputs of the selection whose name is already taken, in the batch's order; a front end
    // asks before such a batch replaces them, and passes what the user agreed to in the consent.
    std::vector<std::string> ExistingOutputs(const SelectionList& selection) const;
    // The output of this file when its name is already taken.
    std::optional<std::string> ExistingOutput(const std::string& path) const;

    // Up to `jobs` files are worked on at the same time. An output replaces a file already there
    // only where the consent names that file.
    Result Run(
        SelectionList& selection, FileBatchView& view, std::size_t jobs = 1, const ReplaceConsent& consent = {}) const;

private:
    // The files that read or make what an earlier file of the batch makes or reads: each is
    // worked on only once the files before it are in place, as one after another it would be.
    std::vector<bool> WaitsForEarlier(const std::vector<std::string>& paths) const;

    FileWork work;
    std::string_view completion;
    OutputName outputName;
};

} // namespace vellora
