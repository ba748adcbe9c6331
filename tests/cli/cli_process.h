#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorlane::test {

// What a finished program left behind.
struct ProgramRun {
    int exitStatus = -1; // exit code, or 128 + signal number
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs argv (argv[0] a path) with standard input from /dev/null, in
// workingDir when one is given, and collects both output streams. No shell.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& workingDir = {});

// RunProgram on the vorlane-cli under test.
ProgramRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& workingDir = {});

// RunCli, sending the program signal as soon as its standard output or error holds trigger.
ProgramRun RunCliAndSignal(const std::vector<std::string>& args, int signal, const std::string& trigger);

// RunProgram in a process group of its own, sending signal to the whole
// group (as Ctrl-C on a terminal does) as soon as an output holds trigger.
ProgramRun RunGroupAndSignal(const std::vector<std::string>& argv, int signal, const std::string& trigger);

// RunCli with standard output a pipe whose reading end is closed already
// (a "| head" that has read enough); out stays empty.
ProgramRun RunCliIntoClosedPipe(const std::vector<std::string>& args);

// The vorlane-cli under test.
std::string CliPath();

// A vorlane-cli started and still running: its output collects in pipes
// that are read when it is waited for (enough for a trim's lines). One that
// is never waited for is killed when it goes, so a failed test cannot hang.
class StartedCli {
public:
    StartedCli(const std::vector<std::string>& args, const std::filesystem::path& workingDir);
    ~StartedCli();
    StartedCli(const StartedCli&) = delete;
    StartedCli& operator=(const StartedCli&) = delete;

    // Reads both streams to their end and waits for the program.
    ProgramRun Finish();
    // A descriptor that polls readable once the program has ended.
    int EndNotice() const { return m_ended; }

private:
    int m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    int m_ended = -1;
};

// True when this system can open a pseudo-terminal.
bool TerminalsAvailable();

// Runs vorlane-cli with a pseudo-terminal as standard input, output and error
// (raw mode: no echo, no line-end translation). input is typed at once;
// everything written to the terminal ends up in out.
ProgramRun RunCliOnTerminal(const std::vector<std::string>& args, const std::string& input);

} // namespace vorlane::test
