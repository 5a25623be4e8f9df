#include "files/FileGroup.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <thread>
#include <utility>

namespace vellora {
namespace {

// Enough flushes in flight for the disk to take them in one go; more only add threads.
constexpr std::size_t FlushThreads = 64;

using Failures = std::vector<std::pair<std::size_t, std::exception_ptr>>;

// Runs step(i) for each of the indices, on several threads at once, and gives the failures.
Failures RunTogether(const std::vector<std::size_t>& indices, const std::function<void(std::size_t)>& step)
{
    std::vector<std::exception_ptr> failures(indices.size());
    std::atomic<std::size_t> next = 0;
    const auto runSome = [&] {
        for (std::size_t k = next++; k < indices.size(); k = next++) {
            try {
                step(indices[k]);
            } catch (...) {
                failures[k] = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 1; t < std::min(indices.size(), FlushThreads); ++t) {
            threads.emplace_back(runSome);
        }
        runSome();
    }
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

// Syncs the folder of every output of the files, each folder once, in the files' order; a
// failure counts at the first file whose output is in that folder.
void SyncFolders(std::vector<PreparedFile>& files, std::size_t begin, std::size_t end, FirstFailure& failure)
{
    std::vector<std::string> synced;
    for (std::size_t i = begin; i < end; ++i) {
        if (!files[i].output) {
            continue;
        }
        const std::string folder = FolderOf(files[i].output->FinalPath());
        if (std::ranges::find(synced, folder) == synced.end()) {
            synced.push_back(folder);
            Try(failure, i, [&] { PosixFile::SyncFolder(folder, files[i].output->FinalPath()); });
        }
    }
}

} // namespace

FileGroup::FileGroup(std::size_t fileLimit)
    : maxFiles(fileLimit)
{
}

void FileGroup::Add(PreparedFile file)
{
    bytes += file.sourceStatus.st_size;
    files.push_back(std::move(file));
}

FileGroup::Outcome FileGroup::PutInPlace()
{
    FirstFailure failure;
    const std::size_t count = files.size();

    failure.At(RunTogether(FilesWith(files, count, [](const PreparedFile& file) { return file.output != nullptr; }),
        [this](std::size_t i) { files[i].output->Sync(); }));
    // What could refuse the shredding is met before any output is in place.
    for (std::size_t i = 0; i < failure.End(count); ++i) {
        if (PreparedFile& file = files[i]; file.source) {
            Try(failure, i, [&] {
                file.shred.emplace(SourceShred::Reopen(std::move(*file.source), file.path, file.sourceStatus));
            });
            file.source.reset();
        }
    }
    std::size_t placed = 0;
    for (; placed < failure.End(count); ++placed) {
        if (files[placed].output) {
            Try(failure, placed, [&] { files[placed].output->PutInPlace(); });
        }
    }
    placed = failure.End(placed);
    SyncFolders(files, 0, placed, failure);

    std::size_t overwriting = 0;
    for (; overwriting < failure.End(placed); ++overwriting) {
        if (files[overwriting].shred) {
            Try(failure, overwriting, [&] { files[overwriting].shred->Overwrite(); });
        }
    }
    // The sources below this one are overwritten whole; there is no way back for them.
    const std::size_t overwritten = failure.End(overwriting);
    // Outputs after a failure whose sources it spared go again, as they would not have been made.
    if (overwritten + 1 < placed) {
        for (std::size_t i = overwritten + 1; i < placed; ++i) {
            if (files[i].output) {
                files[i].output->Withdraw();
            }
        }
        FirstFailure ignored;
        SyncFolders(files, overwritten + 1, placed, ignored);
    }

    // Each source is removed once it is on the disk; no message comes between the removals, so
    // their order does not show, and they go at once too. Bytes, not a vector of bools, so that
    // each thread writes only its own.
    std::vector<char> removed(overwritten, 1);
    failure.At(
        RunTogether(FilesWith(files, overwritten, [](const PreparedFile& file) { return file.shred.has_value(); }),
            [this, &removed](std::size_t i) {
                files[i].shred->Sync();
                removed[i] = files[i].shred->Remove();
            }));
    Outcome outcome;
    for (std::size_t i = 0; i < overwritten; ++i) {
        if (!removed[i]) {
            outcome.notRemoved.push_back(files[i].path);
        }
    }
    outcome.failure = failure.Failure();
    files.clear();
    bytes = 0;
    return outcome;
}

} // namespace vellora
