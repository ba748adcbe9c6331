#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/reporter.h"
#include "cli/usage.h"
#include "sys/startup_signals.h"
#include "vorlane/version.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace vorlane::cli;

    // Before any disposition of ours: what was ignored stays ignored.
    vorlane::RecordStartupSignals();
    // A closed standard output is a write that fails, told and turned into
    // an exit status, not a death halfway through a command.
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.line) {
        const Reporter report(parsed.json, false, parsed.kit);
        const int status = report.Fail(kUsageFailure, parsed.error);
        std::cerr << "Try 'vorlane-cli --help'.\n";
        return status;
    }

    const CommandLine& line = *parsed.line;
    const Reporter report(line.json, line.quiet, line.kit);
    if (line.help)
        return report.Result(UsageText(line.command));
    if (line.version)
        return report.Result(vorlane::VersionText("vorlane-cli"));
    return line.command->run(line);
}
