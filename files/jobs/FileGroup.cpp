#include "files/jobs/FileGroup.h"

#include "files/io/FileError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

namespace vellora {
namespace {

using Failures = std::vector<std::pair<std::size_t, std::exception_ptr>>;

// Runs step(i) for each of the indices, on the batch's threads at once, and gives the failures.
Failures RunTogether(
    WorkerPool& workers, const std::vector<std::size_t>& indices, const std::function<void(std::size_t)>& step)
{
    std::vector<std::exception_ptr> failures(indices.size());
    workers.RunEach(indices.size(), [&](std::size_t k) {
        try {
            step(indices[k]);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    });
    Failures failed;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        if (failures[k]) {
            failed.emplace_back(indices[k], failures[k]);
        }
    }
    return failed;
}

// The files below end that have what the test asks for.
template <typename Test>
std::vector<std::size_t> FilesWith(const std::vector<PreparedFile>& files, std::size_t end, Test test)
{
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < end; ++i) {
        if (test(files[i])) {
            chosen.push_back(i);
        }
    }
    return chosen;
}

// The first failure in the files' order, and where it happened.
class FirstFailure {
public:
    void At(std::size_t index, std::exception_ptr failure)
    {
        if (failure && index < at) {
            at = index;
            first = std::move(failure);
        }
    }
    void At(const Failures& failures)
    {
        for (const auto& [index, failed] : failures) {
            At(index, failed);
        }
    }
    // The files from here on are not to be put in place.
    std::size_t End(std::size_t count) const { return std::min(at, count); }
    std::exception_ptr Failure() const { return first; }

private:
    std::size_t at = std::numeric_limits<std::size_t>::max();
    std::exception_ptr first;
};

template <typename Step> void Try(FirstFailure& failure, std::size_t index, Step&& step)
{
    try {
        step();
    } catch (...) {
        failure.At(index, std::current_exception());
    }
}

// Syncs each of the folders in turn, once, in the files' order; a failure counts at the first
// file in that folder.
template <typename FolderOfFile>
void SyncFolders(
    std::vector<PreparedFile>& files, std::size_t begin, std::size_t end, FirstFailure& failure, FolderOfFile folderOf)
{
    std::vector<std::string> synced;
    for (std::size_t i = begin; i < end; ++i) {
        const std::optional<std::string> folder = folderOf(files[i]);
        if (folder && std::ranges::find(synced, *folder) == synced.end()) {
            synced.push_back(*folder);
            Try(failure, i, [&] { PosixFile::SyncFolder(*folder, files[i].path); });
        }
    }
}

std::optional<std::string> OutputFolder(const PreparedFile& file)
{
    return file.output ? std::optional(FolderOf(file.output->FinalPath())) : std::nullopt;
}

std::optional<std::string> HiddenSourceFolder(const PreparedFile& file)
{
    return file.shred && file.shred->Hidden() ? std::optional(file.shred->Folder()) : std::nullopt;
}

int ErrorCodeOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileError& error) {
        return error.errorCode() != 0 ? error.errorCode() : EIO;
    } catch (...) {
        return EIO;
    }
}

} // namespace

// One group's hidden names, removed by as many of the workers as take a share. Shared with the
// tasks queued, which may start only after every name is gone and the group has moved on: such a
// late task finds no name left and touches nothing else.
class FileGroup::Removals {
public:
    Removals(std::vector<std::string> sources, std::vector<SourceShred> released)
        : paths(std::move(sources))
        , shreds(std::move(released))
        , outcomes(shreds.size())
    {
    }

    void RemoveSome()
    {
        for (std::size_t i = next++; i < shreds.size(); i = next++) {
            const ShredOutcome removed = shreds[i].RemoveName();
            const std::scoped_lock lock(mutex);
            if (!removed.Removed()) {
                outcomes[i] = removed;
            }
            if (++done == shreds.size()) {
                allDone.notify_all();
            }
        }
    }

    std::vector<KeptSource> Wait()
    {
        std::unique_lock lock(mutex);
        allDone.wait(lock, [this] { return done == shreds.size(); });
        std::vector<KeptSource> kept;
        for (std::size_t i = 0; i < shreds.size(); ++i) {
            if (outcomes[i]) {
                kept.push_back({ paths[i], *outcomes[i] });
            }
        }
        return kept;
    }

private:
    // The sources' paths as the user knows them.
    const std::vector<std::string> paths;
    const std::vector<SourceShred> shreds;
    // Each written by the thread that removed its name, under the lock.
    std::vector<std::optional<ShredOutcome>> outcomes;
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t done = 0;
};

FileGroup::FileGroup(WorkerPool& batchWorkers, std::size_t fileLimit)
    : workers(batchWorkers)
    , maxFiles(fileLimit)
{
}

FileGroup::~FileGroup()
{
    static_cast<void>(FinishRemovals());
}

void FileGroup::StartRemovals(const std::vector<std::size_t>& indices)
{
    if (indices.empty()) {
        return;
    }
    std::vector<std::string> paths;
    std::vector<SourceShred> shreds;
    for (const std::size_t i : indices) {
        paths.push_back(files[i].path);
        shreds.push_back(std::move(*files[i].shred));
    }
    removals = std::make_shared<Removals>(std::move(paths), std::move(shreds));
    // Without workers, a group of one file alone: nothing comes after it to wait with.
    if (workers.ThreadCount() == 0) {
        removals->RemoveSome();
        return;
    }
    for (std::size_t t = 0; t < std::min(indices.size(), RemovalsAtOnce); ++t) {
        workers.Post([shared = removals] { shared->RemoveSome(); });
    }
}

std::vector<FileGroup::KeptSource> FileGroup::FinishRemovals()
{
    if (!removals) {
        return {};
    }
    std::vector<KeptSource> kept = removals->Wait();
    removals.reset();
    return kept;
}

void FileGroup::Add(PreparedFile file)
{
    bytes += file.sourceStatus.st_size;
    files.push_back(std::move(file));
}

FileGroup::Outcome FileGroup::PutInPlace(const ReplaceConsent& consent)
{
    FirstFailure failure;
    const std::size_t count = files.size();
    // What became of each file's source, where it stays, and which outputs found their name taken.
    std::vector<std::optional<ShredOutcome>> kept(count);
    std::vector<std::optional<std::string>> taken(count);

    // What could refuse the shredding is met before any output is in place, on the same threads
    // as the outputs' flushes: reopening a source changes nothing on the disk.
    failure.At(RunTogether(workers,
        FilesWith(files, count, [](const PreparedFile& file) { return file.output || file.source; }),
        [this](std::size_t i) {
            PreparedFile& file = files[i];
            if (file.output) {
                file.output->Sync();
            }
            if (file.source) {
                file.shred.emplace(SourceShred::Reopen(std::move(*file.source), file.path, file.sourceStatus));
                file.source.reset();
            }
        }));
    // A source with other names keeps them whole: its job is done, and it is named at the end.
    for (std::size_t i = 0; i < failure.End(count); ++i) {
        if (PreparedFile& file = files[i]; file.shred && file.shred->OtherLinks() > 0) {
            kept[i] = ShredOutcome { file.shred->OtherLinks(), 0 };
            file.shred.reset();
        }
    }
    std::size_t placed = 0;
    for (; placed < failure.End(count); ++placed) {
        if (PreparedFile& file = files[placed]; file.output) {
            Try(failure, placed, [&] {
                if (!file.output->PutInPlace(consent.For(file.output->FinalPath()))) {
                    taken[placed] = file.output->FinalPath();
                    file.output.reset();
                    file.shred.reset();
                }
            });
        }
    }
    placed = failure.End(placed);
    SyncFolders(files, 0, placed, failure, OutputFolder);

    std::size_t hiding = 0;
    for (; hiding < failure.End(placed); ++hiding) {
        if (files[hiding].shred) {
            Try(failure, hiding, [&] { files[hiding].shred->Hide(); });
        }
    }
    SyncFolders(files, 0, failure.End(hiding), failure, HiddenSourceFolder);
    std::size_t overwriting = 0;
    for (; overwriting < failure.End(hiding); ++overwriting) {
        if (files[overwriting].shred) {
            Try(failure, overwriting, [&] { files[overwriting].shred->Overwrite(); });
        }
    }
    // The sources below this one are overwritten whole; there is no way back for them.
    const std::size_t overwritten = failure.End(overwriting);
    // The source that failed is removed too once its overwriting began under its hidden name;
    // under its own name it stays, and is named with the failure.
    std::vector<std::size_t> removing
        = FilesWith(files, overwritten, [](const PreparedFile& file) { return file.shred.has_value(); });
    if (overwritten < count && files[overwritten].shred && files[overwritten].shred->Touched()) {
        if (files[overwritten].shred->Hidden()) {
            removing.push_back(overwritten);
        } else {
            kept[overwritten] = ShredOutcome { 0, ErrorCodeOf(failure.Failure()) };
        }
    }
    // What comes after a failure is as it was: hidden sources get their names back, and outputs
    // that spared their sources go again, as they would not have been made.
    for (std::size_t i = overwritten; i < count; ++i) {
        if (files[i].shred && !files[i].shred->Touched()) {
            Try(failure, i, [&] { files[i].shred->Unhide(); });
        }
    }
    if (overwritten + 1 < placed) {
        for (std::size_t i = overwritten + 1; i < placed; ++i) {
            if (files[i].output) {
                files[i].output->Withdraw();
            }
        }
        FirstFailure ignored;
        SyncFolders(files, overwritten + 1, placed, ignored, OutputFolder);
    }

    // Each source is removed once it is on the disk; no message comes between the removals, so
    // their order does not show, and they go at once too. Each thread writes only its own entry.
    // A name the source kept goes here, so that what stays is said with this group; a hidden
    // one, which no user sees, goes while the next group is put in place.
    std::vector<char> hiddenReleased(count);
    failure.At(RunTogether(workers, removing, [this, &kept, &hiddenReleased](std::size_t i) {
        try {
            files[i].shred->Sync();
            files[i].shred->Release();
        } catch (...) {
            if (!files[i].shred->Hidden()) {
                kept[i] = ShredOutcome { 0, ErrorCodeOf(std::current_exception()) };
            }
            throw;
        }
        if (files[i].shred->Hidden()) {
            hiddenReleased[i] = 1;
        } else if (const ShredOutcome removed = files[i].shred->RemoveName(); !removed.Removed()) {
            kept[i] = removed;
        }
    }));
    Outcome outcome;
    outcome.kept = FinishRemovals();
    std::vector<std::size_t> hiddenNames;
    for (std::size_t i = 0; i < count; ++i) {
        if (hiddenReleased[i]) {
            hiddenNames.push_back(i);
        }
    }
    StartRemovals(hiddenNames);
    for (std::size_t i = 0; i < count; ++i) {
        if (kept[i]) {
            outcome.kept.push_back({ files[i].path, *kept[i] });
        }
        if (taken[i]) {
            outcome.outputsTaken.push_back({ files[i].path, *taken[i] });
        }
    }
    outcome.failure = failure.Failure();
    files.clear();
    bytes = 0;
    return outcome;
}

} // namespace vellora
