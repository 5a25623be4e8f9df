#pragma once

#include <csignal>
#include <pthread.h>
#include <utility>

namespace vellora {

// Starts a thread with every signal blocked, so that signals keep coming to the thread that runs
// the batch, where the jobs notice them between blocks, as if there were no other thread.
template <typename Thread, typename Body> Thread StartWithoutSignals(Body body)
{
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        Thread thread(std::move(body));
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return thread;
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
}

} // namespace vellora
