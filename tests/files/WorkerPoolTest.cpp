#include "files/jobs/WorkerPool.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vellora {
namespace {

using namespace std::chrono_literals;

// Holds a task until the test lets it go, or for half a minute: a pool that never ran what was
// asked then fails the test instead of hanging it.
class Gate {
public:
    bool Wait() const
    {
        return test::WaitUntil([this] { return open.load(); }, 30s);
    }
    void Open() { open = true; }

private:
    std::atomic<bool> open = false;
};

TEST(WorkerPoolTest, RunEachRunsEveryStepOnceOnThePoolsThreadsAndTheCallersAtOnce)
{
    constexpr std::size_t Threads = 3;
    WorkerPool pool(Threads);
    for (int round = 0; round < 20; ++round) {
        std::vector<int> runs(Threads + 1);
        std::atomic<std::size_t> running = 0;
        std::mutex mutex;
        std::set<std::thread::id> ranOn;
        pool.RunEach(runs.size(), [&](std::size_t i) {
            ++runs[i];
            {
                const std::scoped_lock lock(mutex);
                ranOn.insert(std::this_thread::get_id());
            }
            // Every step waits for all the others: only steps that run at once can all end.
            ++running;
            EXPECT_TRUE(test::WaitUntil([&] { return running.load() == runs.size(); }, 30s));
        });
        EXPECT_EQ(runs, std::vector<int>(Threads + 1, 1));
        EXPECT_EQ(ranOn.size(), Threads + 1);
        EXPECT_TRUE(ranOn.contains(std::this_thread::get_id()));
    }
}

// Kernel thread ids, which unlike std::thread::id are not handed to a new thread as soon as an old
// one has gone: a thread started for each run would show as another.
TEST(WorkerPoolTest, ManyRunsUseNoThreadsButThePoolsAndTheCallers)
{
    WorkerPool pool(4);
    std::mutex mutex;
    std::set<pid_t> ranOn;
    for (int round = 0; round < 200; ++round) {
        pool.RunEach(16, [&](std::size_t) {
            const std::scoped_lock lock(mutex);
            ranOn.insert(gettid());
        });
    }
    EXPECT_LE(ranOn.size(), 5u);
}

TEST(WorkerPoolTest, WithoutThreadsRunEachRunsEveryStepOnTheCaller)
{
    WorkerPool pool(0);
    std::vector<std::thread::id> ranOn;
    pool.RunEach(5, [&](std::size_t) { ranOn.push_back(std::this_thread::get_id()); });
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(5, std::this_thread::get_id()));
}

// The caller waits on its steps: they go before the tasks queued ahead of time.
TEST(WorkerPoolTest, StepsOfAWaitGoAheadOfTheTasksQueued)
{
    WorkerPool pool(1);
    Gate busy;
    std::mutex mutex;
    std::vector<std::string> order;
    const auto note = [&](const std::string& what) {
        const std::scoped_lock lock(mutex);
        order.push_back(what);
    };
    pool.Post([&] { EXPECT_TRUE(busy.Wait()); });
    pool.Post([&] { note("queued task"); });
    std::atomic<int> started = 0;
    pool.RunEach(2, [&](std::size_t) {
        note("step");
        // The pool's one thread takes the other step only once its first task has gone.
        if (++started == 1) {
            busy.Open();
        }
        EXPECT_TRUE(test::WaitUntil([&] { return started.load() == 2; }, 30s));
    });
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            const std::scoped_lock lock(mutex);
            return order.size() == 3;
        },
        30s));
    const std::scoped_lock lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string> { "step", "step", "queued task" }));
}

// A helper queued for a wait may start only once the caller has done every step itself and gone;
// it must find nothing to do then (ASan and TSan see it if it touches what the caller left).
TEST(WorkerPoolTest, HelperThatStartsAfterTheWaitEndedTouchesNothing)
{
    WorkerPool pool(1);
    Gate busy;
    std::atomic<bool> released = false;
    pool.Post([&] {
        EXPECT_TRUE(busy.Wait());
        released = true;
    });
    {
        std::vector<int> runs(8);
        pool.RunEach(runs.size(), [&runs](std::size_t i) { ++runs[i]; });
        EXPECT_EQ(runs, std::vector<int>(8, 1));
    }
    busy.Open();
    std::atomic<bool> after = false;
    pool.Post([&] { after = true; });
    EXPECT_TRUE(test::WaitUntil([&] { return after.load(); }, 30s));
    EXPECT_TRUE(released);
}

TEST(WorkerPoolTest, EndingRunsEveryTaskQueuedFirst)
{
    std::atomic<int> ran = 0;
    {
        WorkerPool pool(2);
        for (int t = 0; t < 100; ++t) {
            pool.Post([&ran] {
                std::this_thread::sleep_for(100us);
                ++ran;
            });
        }
    }
    EXPECT_EQ(ran, 100);
}

} // namespace
} // namespace vellora
