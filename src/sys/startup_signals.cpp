#include "sys/startup_signals.h"

#include <array>

namespace vorlane {

namespace {

// Signal numbers run from 1 to below NSIG (real-time ones included).
std::array<bool, NSIG> NoteIgnored()
{
    std::array<bool, NSIG> ignored{};
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        ignored[static_cast<std::size_t>(signal)] =
            ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }
    return ignored;
}

// Noted as the program is loaded, before main can change anything, so a
// program that forgets to call RecordStartupSignals still gets it right.
std::array<bool, NSIG> g_ignoredAtStartup = NoteIgnored();

} // namespace

void RecordStartupSignals() { g_ignoredAtStartup = NoteIgnored(); }

bool IgnoredAtStartup(int signal)
{
    return signal > 0 && signal < NSIG && g_ignoredAtStartup[static_cast<std::size_t>(signal)];
}

sigset_t SignalsToDefaultInChild()
{
    sigset_t signals;
    ::sigfillset(&signals);
    for (int signal = 1; signal < NSIG; ++signal)
        if (IgnoredAtStartup(signal))
            ::sigdelset(&signals, signal);
    return signals;
}

} // namespace vorlane
