#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vellora {

// A few threads that seal or open the chunks of one window, and may write the one before, while
// the caller's thread reads the next; the caller's thread takes what is left when it waits. They
// are started by the first window of more than a few chunks, so that a short file costs no
// thread, and kept until the encryption or decryption ends.
class ChunkWorkers {
public:
    // The chunks of a window: enough to keep the threads busy between two waits, few enough that
    // the two windows in flight of a file of any size hold a few MiB.
    static constexpr std::size_t WindowChunks = 16;
    using Step = std::function<void(std::size_t)>;

    ChunkWorkers() = default;
    ChunkWorkers(const ChunkWorkers&) = delete;
    ChunkWorkers& operator=(const ChunkWorkers&) = delete;
    // Waits for the round at hand, whose steps may refer to what its owner still holds.
    ~ChunkWorkers();

    // Waits for the round before, then starts step(0) to step(count - 1) and returns: a round of
    // a few steps, or any round with no thread to spare, runs at once on the caller's thread.
    // What the steps refer to must outlive the round.
    void Start(std::size_t count, Step step);
    // Runs the steps of the round not yet taken on the caller's thread, and returns once every
    // step has run. Raises what a step raised, first of all, from then on: no round starts after
    // a failure.
    void Wait();

private:
    void RunThread();
    // Takes the steps of the round not yet taken, one at a time, until none is left.
    void TakeSteps();
    // Runs a step, keeping what it raised for the caller's thread.
    void RunStep(std::size_t at);
    void AwaitRound();

    std::mutex mutex;
    std::condition_variable roundStarted;
    std::condition_variable roundEnded;
    Step step;
    std::size_t stepCount = 0;
    std::atomic<std::size_t> nextStep = 0;
    // The threads that have not yet finished the round.
    std::size_t working = 0;
    std::uint64_t round = 0;
    bool ending = false;
    std::exception_ptr failure;
    std::vector<std::jthread> threads;
};

} // namespace vellora
