#include "files/jobs/WorkerPool.h"

#include "files/jobs/SignalFreeThread.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace vellora {
namespace {

// The pool whose task this thread runs, until that task queues one: the thread looks at the queue
// as soon as its task returns, so the first task queued from a task is left to it. Waking a
// sleeping thread instead would cost the waker more, in a virtual machine, than the wait saves.
thread_local const WorkerPool* pickedUpAfterTask = nullptr;

} // namespace

WorkerPool::WorkerPool(std::size_t threadCount)
{
    threads.reserve(threadCount);
    for (std::size_t t = 0; t < threadCount; ++t) {
        threads.push_back(StartWithoutSignals<std::jthread>([this] { RunThread(); }));
    }
}

WorkerPool::~WorkerPool()
{
    {
        const std::scoped_lock lock(mutex);
        ending = true;
        while (!idle.empty()) {
            WakeOne();
        }
    }
    threads.clear();
}

void WorkerPool::WakeOne()
{
    if (idle.empty()) {
        return;
    }
    Sleeper* sleeper = idle.back();
    idle.pop_back();
    sleeper->woken = true;
    sleeper->wake.notify_one();
}

void WorkerPool::Post(Task task)
{
    const std::scoped_lock lock(mutex);
    queue.push_back(std::move(task));
    if (pickedUpAfterTask == this) {
        pickedUpAfterTask = nullptr;
        return;
    }
    WakeOne();
}

void WorkerPool::RunThread()
{
    Sleeper self;
    std::unique_lock lock(mutex);
    for (;;) {
        if (queue.empty()) {
            if (ending) {
                return;
            }
            self.woken = false;
            idle.push_back(&self);
            self.wake.wait(lock, [&self] { return self.woken; });
            continue;
        }
        Task task = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        pickedUpAfterTask = this;
        task();
        pickedUpAfterTask = nullptr;
        // Whatever the task held goes before the lock is taken again.
        task = nullptr;
        lock.lock();
    }
}

void WorkerPool::RunEach(std::size_t count, const std::function<void(std::size_t)>& step)
{
    // Shared with the helpers queued, which may start only after the last step has run and the
    // caller has gone: such a late helper finds no step left and touches nothing else.
    struct Steps {
        std::atomic<std::size_t> next = 0;
        std::size_t count = 0;
        const std::function<void(std::size_t)>* step = nullptr;
        std::mutex mutex;
        std::condition_variable allDone;
        std::size_t done = 0;
    };
    const auto steps = std::make_shared<Steps>();
    steps->count = count;
    steps->step = &step;
    const auto runSome = [steps] {
        for (std::size_t i = steps->next++; i < steps->count; i = steps->next++) {
            (*steps->step)(i);
            const std::scoped_lock lock(steps->mutex);
            if (++steps->done == steps->count) {
                steps->allDone.notify_all();
            }
        }
    };
    const std::size_t helpers = std::min(count > 0 ? count - 1 : 0, threads.size());
    {
        const std::scoped_lock lock(mutex);
        // The caller waits on these; the tasks queued before them are work ahead of time.
        for (std::size_t h = 0; h < helpers; ++h) {
            queue.emplace_front(runSome);
            WakeOne();
        }
    }
    runSome();
    std::unique_lock lock(steps->mutex);
    steps->allDone.wait(lock, [&] { return steps->done == steps->count; });
}

} // namespace vellora
