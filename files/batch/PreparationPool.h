#pragma once

#include "files/jobs/PreparedFile.h"
#include "files/jobs/ProgressSink.h"
#include "files/jobs/WorkerPool.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vellora {

// The cores this process may run on: as many files as a batch works on at once unless told otherwise.
std::size_t AvailableCores();

// How many prepared files a batch may hold at once within the process's limit of open files:
// each holds up to three (its output, the file the output replaces, its source), and the
// process keeps some for everything else.
std::size_t PreparedFilesAllowed();

// Prepares the files of a batch on the batch's threads, up to `jobs` at a time and a few files
// ahead of the one the batch takes next, and hands them over in the batch's order. What a file reports of its progress
// is kept until the batch takes that file, and then passed on in order on the taking thread, so that the progress bar
// follows the file at hand and hears from one thread only.
class PreparationPool {
public:
    using Work = std::function<PreparedFile(const std::string& path, ProgressSink& progress)>;

    // Each file is a task of its own on the workers, so that a wait of the batch queued meanwhile
    // comes between two files rather than after all of them.
    // lookahead: how far ahead of the file taken next files may be prepared; at least jobs.
    // waitsForEarlier: the files that may be prepared only once every file before them is in
    // place, because they read or make what an earlier file makes or reads.
    PreparationPool(const std::vector<std::string>& paths, Work work, WorkerPool& workers, std::size_t jobs,
        std::size_t lookahead, std::vector<bool> waitsForEarlier);
    PreparationPool(const PreparationPool&) = delete;
    PreparationPool& operator=(const PreparationPool&) = delete;
    // Stops the work at the next progress report of each file at hand, waits for those files'
    // tasks to return and drops everything prepared and not taken.
    ~PreparationPool();

    // Waits for the file of this index, taken in order from 0, passing its progress on to the
    // sink meanwhile, and rethrows what its work threw. What the sink throws comes out of here.
    PreparedFile Take(std::size_t index, ProgressSink& progress);
    // Every file before this index is in place.
    void PlacedBefore(std::size_t index);

private:
    struct Report {
        bool isRange;
        std::int64_t first;
        int second;
    };
    struct Slot {
        std::vector<Report> reports;
        std::int64_t lastPosition = -1;
        std::optional<PreparedFile> prepared;
        std::exception_ptr failure;
        bool done = false;
    };
    class SlotProgress;

    // Queues the files that may be prepared now, as far as the jobs allow; the lock is held.
    void QueueReady();
    void Prepare(std::size_t index);
    void Record(std::size_t index, Report report);

    const std::vector<std::string>& paths;
    const Work work;
    WorkerPool& workers;
    const std::size_t jobs;
    const std::size_t lookahead;
    const std::vector<bool> waits;
    std::vector<Slot> entries;

    std::mutex mutex;
    std::condition_variable takerWake;
    std::size_t next = 0;
    std::size_t taken = 0;
    std::size_t placed = 0;
    // Tasks queued or running; the pool is not left while any is.
    std::size_t queued = 0;
    bool stopping = false;
};

} // namespace vellora
