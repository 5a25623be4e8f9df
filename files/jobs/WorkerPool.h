#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vellora {

// The threads of one batch: started once, with every signal blocked so that signals keep coming
// to the thread that runs the batch, and kept until the batch ends. Work is queued to them as
// tasks; a task that must wait for something parks nothing but returns, and is queued again.
class WorkerPool {
public:
    using Task = std::function<void()>;

    explicit WorkerPool(std::size_t threadCount);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Runs what is queued, then ends the threads. Whoever queued a task waits for it first when
    // the task refers to it.
    ~WorkerPool();

    std::size_t ThreadCount() const { return threads.size(); }

    // Queues a task behind the others. A task must not throw. Called from one of the pool's tasks,
    // it leaves the first task it queues to that task's thread, so a task queues another last.
    void Post(Task task);

    // Runs step(0) to step(count - 1) on this thread and on as many of the pool's as are free or
    // come free meanwhile, ahead of the tasks queued, and returns once all have run. The steps
    // catch what they throw.
    void RunEach(std::size_t count, const std::function<void(std::size_t)>& step);

private:
    struct Sleeper {
        std::condition_variable wake;
        bool woken = false;
    };

    void RunThread();
    // Wakes the thread that went to sleep last, whose cache and memory are the warmest: the work
    // then stays on as few threads as it needs. The lock is held.
    void WakeOne();

    std::mutex mutex;
    std::deque<Task> queue;
    // The threads waiting for a task, the latest last.
    std::vector<Sleeper*> idle;
    bool ending = false;
    std::vector<std::jthread> threads;
};

} // namespace vellora
