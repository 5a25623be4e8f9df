#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace vellora::test {

// Asks the condition every few milliseconds until it holds or the time is up; says whether it held.
// For what another thread or process brings about without telling this one.
template <typename Condition> bool WaitUntil(Condition condition, std::chrono::steady_clock::duration within)
{
    using Clock = std::chrono::steady_clock;
    constexpr Clock::duration Interval = std::chrono::milliseconds(2);
    const Clock::time_point deadline = Clock::now() + within;
    while (!condition()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::min(Interval, deadline - now));
    }
    return true;
}

} // namespace vellora::test
