/*
 * Runs the files' work on shared worker threads and hands the results over in order. QueueReady
 * posts tasks, Prepare runs one and stores its result in the file's slot, Record keeps its
 * progress there, and Take empties the slot on the caller's thread. One mutex guards the slots and
 * counters, but is released while a file's work or the taker's sink runs.
 */
#include "files/batch/PreparationPool.h"

#include "files/jobs/FileGroup.h"

#include <algorithm>
#include <sched.h>
#include <sys/resource.h>
#include <utility>

namespace vellora {
namespace {

// Thrown through a file's work when the batch no longer wants it.
struct PreparationStopped { };

} // namespace

std::size_t AvailableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0) {
        // The call also fails when the kernel's mask is larger than cpu_set_t; one core is then
        // assumed.
        return 1;
    }
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cores)));
}

std::size_t PreparedFilesAllowed()
{
    constexpr rlim_t KeptForTheRest = 128;
    constexpr rlim_t FilesEachHolds = 3;
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 2 * FileGroup::MaxFiles;
    }
    // The comparison keeps the unsigned subtraction from wrapping. A limit of 1024 gives (1024 -
    // 128) / 3 = 298 before the clamp, and a limit of 100 gives 0, raised to 2.
    const rlim_t allowed = limit.rlim_cur > KeptForTheRest ? (limit.rlim_cur - KeptForTheRest) / FilesEachHolds : 0;
    return std::clamp<std::size_t>(allowed, 2, 2 * FileGroup::MaxFiles);
}

// One file's progress as its work reports it, kept for the taker.
class PreparationPool::SlotProgress : public ProgressSink {
public:
    SlotProgress(PreparationPool& owner, std::size_t slot)
        : pool(owner)
        , index(slot)
    {
    }

    void SetRange(int minimum, int maximum) override { pool.Record(index, { true, minimum, maximum }); }
    void SetPosition(std::int64_t position) override { pool.Record(index, { false, position, 0 }); }

private:
    PreparationPool& pool;
    std::size_t index;
};

PreparationPool::PreparationPool(const std::vector<std::string>& batchPaths, Work fileWork, WorkerPool& batchWorkers,
    std::size_t jobCount, std::size_t filesAhead, std::vector<bool> waitsForEarlier)
    : paths(batchPaths)
    , work(std::move(fileWork))
    , workers(batchWorkers)
    , jobs(std::max<std::size_t>(jobCount, 1))
    , lookahead(std::max({ filesAhead, jobs, std::size_t { 1 } }))
    , waits(std::move(waitsForEarlier))
    , entries(batchPaths.size())
{
    // Tasks may start before the constructor returns; they wait on this lock until the first ones
    // are queued.
    const std::scoped_lock lock(mutex);
    QueueReady();
}

PreparationPool::~PreparationPool()
{
    std::unique_lock lock(mutex);
    stopping = true;
    // Queued tasks hold a pointer to this pool, so even those that will do no work must have
    // returned.
    takerWake.wait(lock, [this] { return queued == 0; });
}

void PreparationPool::QueueReady()
{
    // Files are queued strictly by index, so one that waits for earlier files also holds back
    // those after it. With 2 jobs and a lookahead of 3, files 0 to 2 may be queued while file 0 is
    // being taken; file 3 must wait until that file is handed over.
    while (!stopping && queued < jobs && next < paths.size() && next < taken + lookahead
        && (!waits[next] || placed >= next)) {
        workers.Post([this, index = next] { Prepare(index); });
        ++next;
        ++queued;
    }
}

void PreparationPool::Prepare(std::size_t index)
{
    bool stopped = false;
    {
        // A task queued before the batch stopped starts no work.
        const std::scoped_lock lock(mutex);
        stopped = stopping;
    }
    std::optional<PreparedFile> prepared;
    std::exception_ptr failure;
    try {
        SlotProgress progress(*this, index);
        if (!stopped) {
            prepared.emplace(work(paths[index], progress));
        }
    } catch (const PreparationStopped&) {
        stopped = true;
    } catch (...) {
        // Kept for Take to rethrow, so a failure surfaces only when the batch reaches this file.
        failure = std::current_exception();
    }
    const std::scoped_lock lock(mutex);
    if (!stopped) {
        entries[index].prepared = std::move(prepared);
        entries[index].failure = std::move(failure);
        entries[index].done = true;
    }
    --queued;
    QueueReady();
    // Notified under the lock: the destructor cannot wake and destroy the condition variable
    // before this call is over.
    takerWake.notify_all();
}

void PreparationPool::Record(std::size_t index, Report report)
{
    const std::scoped_lock lock(mutex);
    if (stopping) {
        throw PreparationStopped();
    }
    Slot& slot = entries[index];
    // A block's position that did not move the bar is not kept: a large file reports every block.
    if (!report.isRange && std::exchange(slot.lastPosition, report.first) == report.first) {
        return;
    }
    if (report.isRange) {
        // After a new range, even a position equal to the last one is passed on.
        slot.lastPosition = -1;
    }
    slot.reports.push_back(report);
    if (index == taken) {
        takerWake.notify_all();
    }
}

void PreparationPool::PlacedBefore(std::size_t index)
{
    const std::scoped_lock lock(mutex);
    placed = std::max(placed, index);
    QueueReady();
}

PreparedFile PreparationPool::Take(std::size_t index, ProgressSink& progress)
{
    std::unique_lock lock(mutex);
    taken = index;
    QueueReady();
    Slot& slot = entries[index];
    for (;;) {
        // Reports are emptied before the end of the work is acted on, so the last progress comes
        // out before the result or the failure.
        takerWake.wait(lock, [&slot] { return slot.done || !slot.reports.empty(); });
        if (slot.reports.empty()) {
            break;
        }
        const std::vector<Report> reports = std::exchange(slot.reports, {});
        // Unlocked so that workers can go on reporting while the sink runs.
        lock.unlock();
        for (const Report& report : reports) {
            if (report.isRange) {
                progress.SetRange(static_cast<int>(report.first), report.second);
            } else {
                progress.SetPosition(report.first);
            }
        }
        lock.lock();
    }
    // Moves the window on, so another file may be queued even before the caller deals with this
    // one.
    taken = index + 1;
    QueueReady();
    if (slot.failure) {
        std::rethrow_exception(slot.failure);
    }
    PreparedFile prepared = std::move(*slot.prepared);
    slot.prepared.reset();
    return prepared;
}

} // namespace vellora
