#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vellora {

// A few threads that seal or open the chunks of a window at once, the caller's thread among them.
// They are started by the first window of more than a few chunks, so that a short file costs no
// thread, and kept until the encryption or decryption ends.
class ChunkWorkers {
public:
    // The chunks in flight at once: enough to keep the threads busy between two waits, few enough
    // that a file of any size holds a few MiB.
    static constexpr std::size_t WindowChunks = 32;

    ChunkWorkers() = default;
    ChunkWorkers(const ChunkWorkers&) = delete;
    ChunkWorkers& operator=(const ChunkWorkers&) = delete;
    ~ChunkWorkers();

    // Runs step(0) to step(count - 1), spread over the threads, and returns once every one has
    // run. The steps must not throw.
    void RunEach(std::size_t count, const std::function<void(std::size_t)>& step);

private:
    void RunThread();
    // Takes the steps of the current round not yet taken, one at a time, until none is left.
    void TakeSteps();

    std::mutex mutex;
    std::condition_variable roundStarted;
    std::condition_variable roundEnded;
    const std::function<void(std::size_t)>* step = nullptr;
    std::size_t stepCount = 0;
    std::atomic<std::size_t> nextStep = 0;
    // The threads that have not yet finished the current round.
    std::size_t working = 0;
    std::uint64_t round = 0;
    bool ending = false;
    std::vector<std::jthread> threads;
};

} // namespace vellora
