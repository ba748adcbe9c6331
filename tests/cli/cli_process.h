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

// RunCli, sending the program signal as soon as its standard output holds trigger.
ProgramRun RunCliAndSignal(const std::vector<std::string>& args, int signal, const std::string& trigger);

// True when this system can open a pseudo-terminal.
bool TerminalsAvailable();

// Runs vorlane-cli with a pseudo-terminal as standard input, output and error
// (raw mode: no echo, no line-end translation). input is typed at once;
// everything written to the terminal ends up in out.
ProgramRun RunCliOnTerminal(const std::vector<std::string>& args, const std::string& input);

} // namespace vorlane::test
