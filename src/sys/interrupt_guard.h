#pragma once

#include <csignal>

namespace vorlane {

// While it lives, Ctrl-C, a hang-up or a termination request does not end the
// program in the middle of a trim run: the archive tool that is running gets
// the signal and stops, so the run fails and puts the kit back; otherwise the
// run sees Interrupted at its next check (before each stage, and between the
// pieces of a long stage) and stops there, putting the kit back, or it has
// completed. A reader of the output that goes away (SIGPIPE) ends nothing:
// the failed write is dropped and the run goes on. Either way the kit is
// never left halfway. A signal that was ignored when the program started
// stays ignored (sys/startup_signals.h). One guard at a time.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // True when one of the signals arrived while the guard was in place.
    bool Interrupted() const;
    // The first of them that arrived (SIGINT, SIGTERM or SIGHUP), or 0.
    int Signal() const;

private:
    struct sigaction m_previous[3];
    struct sigaction m_previousPipe;
};

} // namespace vorlane
