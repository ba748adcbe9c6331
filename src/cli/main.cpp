#include "cli/check_command.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/list_command.h"
#include "cli/plan_command.h"
#include "cli/restore_command.h"
#include "cli/terminal.h"
#include "cli/trim_command.h"
#include "cli/usage.h"
#include "vorlane/version.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Results that did not reach standard output (a full disk, say) must not
// look like success to a script.
int AfterOutput(int status)
{
    std::cout.flush();
    if (std::cout)
        return status;
    std::cerr << "vorlane-cli: cannot write to standard output\n";
    return vorlane::cli::kExitFailed;
}

// Sends standard output nowhere while it lives, and gives it its own buffer
// back before the null one is destroyed at exit (the final flush of
// standard output must not reach a buffer that is gone).
class SilencedOutput {
public:
    explicit SilencedOutput(bool silence)
        : m_saved(silence ? std::cout.rdbuf(vorlane::cli::NullStream().rdbuf()) : nullptr)
    {
    }
    ~SilencedOutput()
    {
        if (m_saved != nullptr)
            std::cout.rdbuf(m_saved);
    }
    SilencedOutput(const SilencedOutput&) = delete;
    SilencedOutput& operator=(const SilencedOutput&) = delete;

private:
    std::streambuf* m_saved;
};

} // namespace

int main(int argc, char** argv)
{
    using namespace vorlane::cli;
    // A reader that went away makes a write fail, which is reported and gives
    // exit status 1; it never ends the program halfway. Started tools get the
    // default action back.
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.line) {
        std::cerr << "vorlane-cli: " << parsed.error << "\nTry 'vorlane-cli --help'.\n";
        return kExitBadInput;
    }

    const CommandLine& line = *parsed.line;
    // Quiet: the results go nowhere; errors still reach standard error.
    const SilencedOutput silenced(line.quiet);
    switch (line.command) {
    case Command::Help:
        std::cout << UsageText();
        return AfterOutput(kExitSuccess);
    case Command::Version:
        std::cout << "vorlane-cli (" << vorlane::kProductName << ") " << vorlane::kVersion << '\n';
        return AfterOutput(kExitSuccess);
    case Command::List:
        return AfterOutput(RunListCommand(line));
    case Command::Plan:
        return AfterOutput(RunPlanCommand(line));
    case Command::Trim:
        return AfterOutput(RunTrimCommand(line));
    case Command::Restore:
        return RunRestoreCommand(line);
    case Command::Check:
        return AfterOutput(RunCheckCommand(line));
    }
    return kExitBadInput;
}
