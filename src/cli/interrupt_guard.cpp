#include "cli/interrupt_guard.h"

namespace vorlane::cli {

namespace {

constexpr int kGuardedSignals[3] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_interrupted = 0;

// A handler, not SIG_IGN: a started program gets the default action back, so
// the tool that is running still stops.
extern "C" void NoteInterrupt(int) { g_interrupted = 1; }

} // namespace

InterruptGuard::InterruptGuard()
{
    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(kGuardedSignals[i], &action, &m_previous[i]);
}

InterruptGuard::~InterruptGuard()
{
    for (int i = 0; i < 3; ++i)
        sigaction(kGuardedSignals[i], &m_previous[i], nullptr);
}

bool InterruptGuard::Interrupted() const { return g_interrupted != 0; }

} // namespace vorlane::cli
