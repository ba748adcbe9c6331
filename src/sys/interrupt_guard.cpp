#include "sys/interrupt_guard.h"

#include <atomic>

namespace vorlane {

namespace {

constexpr int kGuardedSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Read by the thread that runs the job, set by the handler on any thread.
std::atomic<bool> g_interrupted{false};
std::atomic<int> g_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free number");

// A handler, not SIG_IGN: a started program gets the default action back, so
// the tool that is running still stops.
extern "C" void NoteInterrupt(int signal)
{
    g_signal = signal;
    g_interrupted = true;
}

} // namespace

InterruptGuard::InterruptGuard()
{
    g_interrupted = false;
    g_signal = 0;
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

bool InterruptGuard::Interrupted() const { return g_interrupted; }

int InterruptGuard::Signal() const { return g_signal; }

} // namespace vorlane
