#pragma once

#include "files/io/PosixFile.h"
#include "files/io/StagedOutput.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

namespace vellora {

// Reads a source ahead and writes an output behind on a thread of its own, through a ring of
// chunks that the caller's thread transforms in place, in order. The caller's thread is then left
// with its transform alone: the kernel's copies to and from the page cache, and any wait on the
// disk, fall to the other thread. A short source is read and written on the caller's thread.
//
// Only the caller's thread raises: the I/O thread keeps its failure, and RaiseFailure gives the
// one that working through the file in order would have met first.
class ChunkPipeline {
public:
    static constexpr std::size_t ChunkSize = 256 * 1024;

    // Reading starts from the source's current position and goes on to the end of the source
    // whatever its length; the length expected only chooses whether a thread is worth it.
    ChunkPipeline(PosixFile& source, StagedOutput& output, std::int64_t expectedLength);
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;
    // Stops the I/O thread after the read or write at hand and waits for it; what was handed back
    // and not yet written is dropped.
    ~ChunkPipeline();

    // The next chunk of the source, waiting for it if need be, to be transformed in place and
    // handed back with Pass. Every chunk but the last is ChunkSize bytes. Empty at the end of the
    // source and once a failure has ended the work.
    std::span<std::uint8_t> Next();
    // Hands the chunk that Next gave back for writing.
    void Pass();
    // Waits until every chunk handed back is written, or a failure has ended the work.
    void Drain();
    // The bytes written to the output so far; cheap enough to ask after every block.
    std::int64_t Written() const { return writtenBytes.load(std::memory_order_acquire); }
    // Raises the failure that ended the work, if one did.
    void RaiseFailure();

private:
    static constexpr std::size_t SlotCount = 8;

    void Run();
    // Reads the next chunk into its slot, or writes the oldest chunk handed back, with the lock
    // released meanwhile, and records the outcome.
    void Transfer(std::unique_lock<std::mutex>& lock, bool reading);
    bool CanRead() const;
    bool CanWrite() const;
    std::span<std::uint8_t> Slot(std::uint64_t chunk, std::size_t size) const;

    PosixFile& source;
    StagedOutput& output;
    // One for a short source, which the caller's thread reads and writes a chunk at a time: each
    // of the batch's threads then holds a chunk, not a ring, of memory.
    const std::size_t slots;
    // Not filled in advance: a slot's pages come in with its first read, on the I/O thread when
    // there is one, so that the caller's thread meets no page fault.
    std::unique_ptr<std::uint8_t[]> ring;
    std::array<std::size_t, SlotCount> sizes {};

    std::mutex mutex;
    std::condition_variable ioWake;
    std::condition_variable callerWake;
    // Chunks read, handed back and written since the start; a slot is read into again once its
    // chunk is written.
    std::uint64_t readCount = 0;
    std::uint64_t passedCount = 0;
    std::uint64_t writtenCount = 0;
    std::atomic<std::int64_t> writtenBytes = 0;
    bool ended = false;
    bool stopping = false;
    // The I/O thread waits for a chunk to read into or to write, and is woken for it.
    bool ioAsleep = false;
    std::exception_ptr readFailure;
    std::exception_ptr writeFailure;
    // Not started for a short source: the caller's thread then reads and writes each chunk itself.
    std::thread io;
};

} // namespace vellora
