#pragma once

#include <csignal>

namespace vorlane {

// Signals that were ignored when the program started stay ignored: a job
// started under nohup must survive the hang-up it was meant to survive, and
// one started with "&" (SIGINT ignored) or after "trap '' INT" must not be
// stopped by a Ctrl-C meant for the shell. The signal handlers of the jobs,
// the programs they start and the programs' own endings follow this.

// Notes which signals are ignored now. Called first thing in main, before
// the program sets any disposition of its own; a later call notes afresh.
void RecordStartupSignals();

// True when signal was ignored at start-up (as RecordStartupSignals noted;
// when it was never called, as the program was loaded).
bool IgnoredAtStartup(int signal);

// The signals ignored at start-up, for a program that is started: they stay
// ignored in it, every other signal gets its default action.
sigset_t SignalsToDefaultInChild();

} // namespace vorlane
