#include "sys/interrupt_guard.h"

#include "sys/startup_signals.h"

#include <atomic>

namespace vorlane {

namespace {

constexpr int kGuardedSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Read by the thread that runs the job, set by the handler on any thread.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

// A handler, not SIG_IGN: a started program gets the default action back, so
// the tool that is running still stops.
extern "C" void NoteInterrupt(int signal)
{
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
}

} // namespace

InterruptGuard::InterruptGuard()
{
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal ignored at start-up stays ignored (nohup, a job started with
    // "&"): the run neither stops for it nor hands it on.
    for (int i = 0; i < 3; ++i)
        sigaction(kGuardedSignals[i], IgnoredAtStartup(kGuardedSignals[i]) ? nullptr : &action, &m_previous[i]);
    // Started programs get the default action back (RunCommand).
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &m_previousPipe);
}

InterruptGuard::~InterruptGuard()
{
    for (int i = 0; i < 3; ++i)
        sigaction(kGuardedSignals[i], &m_previous[i], nullptr);
    sigaction(SIGPIPE, &m_previousPipe, nullptr);
}

bool InterruptGuard::Interrupted() const { return g_signal != 0; }

int InterruptGuard::Signal() const { return g_signal; }

} // namespace vorlane
