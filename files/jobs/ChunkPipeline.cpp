#include "files/jobs/ChunkPipeline.h"

#include "files/jobs/SignalFreeThread.h"

#include <utility>

namespace vellora {
namespace {

// The caller's thread wakes a sleeping I/O thread only once this many chunks wait to be written,
// or when it would wait itself: in a virtual machine waking a sleeping thread costs the waker
// some 50 to 200 microseconds, several blocks' worth, which once a chunk would show. The chunks
// read ahead meanwhile keep the caller busy while the I/O thread catches up.
constexpr std::uint64_t WakeAfter = 4;

// A shorter source is read and written on the caller's thread: starting a second thread and
// handing the few chunks over and back would cost more than the I/O it could hide.
constexpr std::int64_t OverlapFrom = 4 * ChunkPipeline::ChunkSize;

} // namespace

ChunkPipeline::ChunkPipeline(PosixFile& sourceFile, StagedOutput& outputFile, std::int64_t expectedLength)
    : source(sourceFile)
    , output(outputFile)
    , slots(expectedLength > OverlapFrom ? SlotCount : 1)
    , ring(std::make_unique_for_overwrite<std::uint8_t[]>(slots * ChunkSize))
{
    if (slots > 1) {
        io = StartWithoutSignals<std::thread>([this] { Run(); });
    }
}

ChunkPipeline::~ChunkPipeline()
{
    if (!io.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    ioWake.notify_one();
    io.join();
}

std::span<std::uint8_t> ChunkPipeline::Next()
{
    std::unique_lock lock(mutex);
    const auto ready = [&] { return readCount > passedCount || ended || readFailure || writeFailure; };
    if (!io.joinable() && !ready()) {
        Transfer(lock, true);
    }
    if (!ready()) {
        ioWake.notify_one();
        callerWake.wait(lock, ready);
    }
    if (writeFailure || readCount == passedCount) {
        return {};
    }
    return Slot(passedCount, sizes[passedCount % slots]);
}

void ChunkPipeline::Pass()
{
    std::unique_lock lock(mutex);
    ++passedCount;
    if (!io.joinable()) {
        Transfer(lock, false);
    } else if (ioAsleep && passedCount - writtenCount >= WakeAfter) {
        ioWake.notify_one();
    }
}

void ChunkPipeline::Drain()
{
    std::unique_lock lock(mutex);
    if (CanWrite()) {
        ioWake.notify_one();
        callerWake.wait(lock, [&] { return !CanWrite() || writeFailure; });
    }
}

void ChunkPipeline::RaiseFailure()
{
    const std::lock_guard lock(mutex);
    // A write can only have failed for a chunk before any that could not be read.
    if (writeFailure) {
        std::rethrow_exception(writeFailure);
    }
    if (readFailure) {
        std::rethrow_exception(readFailure);
    }
}

bool ChunkPipeline::CanRead() const
{
    return !ended && !readFailure && readCount < writtenCount + slots;
}

bool ChunkPipeline::CanWrite() const
{
    return writtenCount < passedCount;
}

std::span<std::uint8_t> ChunkPipeline::Slot(std::uint64_t chunk, std::size_t size) const
{
    return { ring.get() + chunk % slots * ChunkSize, size };
}

void ChunkPipeline::Run()
{
    std::unique_lock lock(mutex);
    // Nothing is written after a failed write: the output is abandoned.
    while (!writeFailure) {
        if (!stopping && !CanRead() && !CanWrite()) {
            ioAsleep = true;
            ioWake.wait(lock, [&] { return stopping || CanRead() || CanWrite(); });
            ioAsleep = false;
        }
        if (stopping) {
            return;
        }
        // Writing first frees the slots, unless the caller has nothing left to work on.
        Transfer(lock, CanRead() && (!CanWrite() || readCount == passedCount));
        callerWake.notify_one();
    }
}

void ChunkPipeline::Transfer(std::unique_lock<std::mutex>& lock, bool reading)
{
    const std::uint64_t chunk = reading ? readCount : writtenCount;
    const std::size_t size = reading ? ChunkSize : sizes[chunk % slots];
    lock.unlock();
    std::size_t count = 0;
    std::exception_ptr failure;
    try {
        if (reading) {
            count = source.Read(Slot(chunk, size));
        } else {
            output.Write(Slot(chunk, size));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    if (failure) {
        (reading ? readFailure : writeFailure) = failure;
    } else if (reading) {
        // A read that finds nothing more gives no chunk.
        sizes[chunk % slots] = count;
        readCount += count > 0 ? 1 : 0;
        ended = count < ChunkSize;
    } else {
        ++writtenCount;
        writtenBytes.store(
            writtenBytes.load(std::memory_order_relaxed) + static_cast<std::int64_t>(size), std::memory_order_release);
    }
}

} // namespace vellora
