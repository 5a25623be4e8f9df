#pragma once

#include <stdexcept>

namespace vellora {

// While it lives, the signals that end a run (interrupt, termination, hang-up) only raise a flag,
// so that a job can stop at its next block and unwind: its unfinished output is then taken away
// instead of being left behind. Signals that the caller ignores stay ignored.
class InterruptFlag {
public:
    InterruptFlag();
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;
    ~InterruptFlag();

    // Raises Interrupted when one of the signals has come.
    static void ThrowIfRaised();
};

// A run ended by a signal; what() is the message for the user.
class Interrupted : public std::runtime_error {
public:
    explicit Interrupted(int signalNumber);

    int signalNumber() const { return number; }

    // Ends the process as the signal would have ended it, so that the caller sees which it was.
    [[noreturn]] void EndProcess() const;

private:
    int number;
};

} // namespace vellora
