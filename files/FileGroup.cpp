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

// Runs step(i) for every i below count, on several threads at once, and gives each failure.
std::vector<std::exception_ptr> RunTogether(std::size_t count, const std::function<void(std::size_t)>& step)
{
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next = 0;
    const auto flushSome = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                step(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 1; t < std::min(count, FlushThreads); ++t) {
            threads.emplace_back(flushSome);
        }
        flushSome();
    }
    return failures;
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
    void At(std::size_t index, const std::vector<std::exception_ptr>& failures)
    {
        for (std::size_t i = 0; i < failures.size(); ++i) {
            At(index + i, failures[i]);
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

    failure.At(0, RunTogether(count, [this](std::size_t i) {
        if (files[i].output) {
            files[i].output->Sync();
        }
    }));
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
    // their order does not show, and they go at once too.
    std::vector<char> removed(overwritten, 1);
    failure.At(0, RunTogether(overwritten, [this, &removed](std::size_t i) {
        if (files[i].shred) {
            files[i].shred->Sync();
            removed[i] = files[i].shred->Remove();
        }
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
