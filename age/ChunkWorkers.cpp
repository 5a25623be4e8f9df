#include "age/ChunkWorkers.h"

#include <algorithm>
#include <csignal>
#include <pthread.h>

namespace vellora {
namespace {

// The caller's thread and at most three more: the machine is shared with the batch's other
// files, which may be encrypted or decrypted at the same time, each with threads of its own.
constexpr std::size_t MostThreads = 4;
// A round of this many steps or fewer runs on the caller's thread alone: the threads would cost
// more than they save.
constexpr std::size_t StepsForOneThread = 4;

std::size_t HelperCount()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MostThreads) - 1;
}

} // namespace

ChunkWorkers::~ChunkWorkers()
{
    AwaitRound();
    {
        const std::scoped_lock lock(mutex);
        ending = true;
    }
    roundStarted.notify_all();
    threads.clear();
}

void ChunkWorkers::TakeSteps()
{
    for (std::size_t at = nextStep++; at < stepCount; at = nextStep++) {
        RunStep(at);
    }
}

void ChunkWorkers::RunStep(std::size_t at)
{
    try {
        step(at);
    } catch (...) {
        const std::scoped_lock lock(mutex);
        if (!failure) {
            failure = std::current_exception();
        }
    }
}

void ChunkWorkers::RunThread()
{
    // Signals keep coming to the job's thread, which notices them between blocks. SIGPIPE stays:
    // a write here to a pipe closed by its reader ends the program, as on the job's thread.
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::uint64_t roundsDone = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        roundStarted.wait(lock, [&] { return ending || round != roundsDone; });
        if (ending) {
            return;
        }
        roundsDone = round;
        lock.unlock();
        TakeSteps();
        lock.lock();
        if (--working == 0) {
            roundEnded.notify_one();
        }
    }
}

void ChunkWorkers::Start(std::size_t count, Step work)
{
    Wait();
    if (count <= StepsForOneThread || HelperCount() == 0) {
        step = std::move(work);
        for (std::size_t at = 0; at < count; ++at) {
            RunStep(at);
        }
        return;
    }
    if (threads.empty()) {
        const std::size_t helpers = HelperCount();
        threads.reserve(helpers);
        for (std::size_t t = 0; t < helpers; ++t) {
            threads.emplace_back([this] { RunThread(); });
        }
    }
    {
        const std::scoped_lock lock(mutex);
        step = std::move(work);
        stepCount = count;
        nextStep = 0;
        working = threads.size();
        ++round;
    }
    roundStarted.notify_all();
}

void ChunkWorkers::AwaitRound()
{
    TakeSteps();
    // Every thread finishes a round before the next can start, so none ever misses one.
    std::unique_lock lock(mutex);
    roundEnded.wait(lock, [&] { return working == 0; });
}

void ChunkWorkers::Wait()
{
    AwaitRound();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace vellora
