#include "cli/InterruptFlag.h"

#include "texts/UserTexts.h"

#include <array>
#include <csignal>
#include <cstdlib>

namespace vellora {

namespace {

constexpr std::array<int, 3> EndingSignals { SIGINT, SIGTERM, SIGHUP };

volatile std::sig_atomic_t raisedSignal = 0;
std::array<struct sigaction, EndingSignals.size()> previousActions {};

void NoteSignal(int signalNumber)
{
    raisedSignal = signalNumber;
}

} // namespace

InterruptFlag::InterruptFlag()
{
    raisedSignal = 0;
    struct sigaction action { };
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // Only the first signal waits for the job: a second one, as from an impatient user while a
    // large source is shredded, ends the process at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        sigaction(EndingSignals[i], nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler != SIG_IGN) {
            sigaction(EndingSignals[i], &action, nullptr);
        }
    }
}

InterruptFlag::~InterruptFlag()
{
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        sigaction(EndingSignals[i], &previousActions[i], nullptr);
    }
}

void InterruptFlag::ThrowIfRaised()
{
    if (raisedSignal != 0) {
        throw Interrupted(raisedSignal);
    }
}

Interrupted::Interrupted(int signalNumber)
    : std::runtime_error(std::string(UserTexts::Interrupted))
    , number(signalNumber)
{
}

void Interrupted::EndProcess() const
{
    std::signal(number, SIG_DFL);
    std::raise(number);
    std::_Exit(128 + number);
}

} // namespace vellora
