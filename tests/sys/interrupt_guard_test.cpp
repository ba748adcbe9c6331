#include "sys/interrupt_guard.h"

#include "sys/startup_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace vorlane {
namespace {

bool Ignored(int signal)
{
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The guard notes the signals that would stop a run; one that was ignored
// when the program started (nohup's SIGHUP, SIGINT in a "&" job) stays
// ignored while it is in place and after it.
TEST(InterruptGuardTest, SignalsIgnoredAtStartUpStayIgnored)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const bool ignoredAtStartUp : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "signal " << signal << (ignoredAtStartUp ? ", ignored at start" : ""));
            const auto previous = std::signal(signal, ignoredAtStartUp ? SIG_IGN : SIG_DFL);
            RecordStartupSignals();
            {
                const InterruptGuard guard;
                EXPECT_EQ(Ignored(signal), ignoredAtStartUp);
                std::raise(signal);
                EXPECT_EQ(guard.Interrupted(), !ignoredAtStartUp);
                EXPECT_EQ(guard.Signal(), ignoredAtStartUp ? 0 : signal);
            }
            EXPECT_EQ(Ignored(signal), ignoredAtStartUp) << "after the guard";
            std::signal(signal, previous);
            RecordStartupSignals();
        }
    }
}

} // namespace
} // namespace vorlane
