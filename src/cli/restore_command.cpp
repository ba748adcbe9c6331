#include "cli/restore_command.h"

#include "cli/confirmation.h"
#include "cli/exit_codes.h"
#include "cli/feature_output.h"
#include "cli/kit_argument.h"
#include "cli/restore_output.h"
#include "cli/terminal.h"
#include "trim/restore_plan.h"
#include "trim/restore_run.h"

#include <unistd.h>

#include <iostream>

namespace vorlane::cli {

namespace {

// As for trim: a restore nobody confirmed must not happen.
bool Confirmed(const CommandLine& line, const RestorePlan& plan)
{
    if (line.yes)
        return true;
    if (!IsTerminal(STDIN_FILENO)) {
        std::cerr << "vorlane-cli: restore asks for confirmation, but standard input is not a terminal.\n"
                     "Nothing was changed. Add --yes to restore without asking.\n";
        return false;
    }
    if (!AskConfirmation(RestoreText(plan), std::cin, std::cerr)) {
        std::cerr << "Cancelled. Nothing was changed.\n";
        return false;
    }
    return true;
}

} // namespace

int RunRestoreCommand(const CommandLine& line)
{
    const std::optional<NarrowString> location = KitLocationOfArgument(line.kit);
    if (!location) {
        std::cerr << MissingKitMessage(line.kit) << '\n';
        return kExitBadInput;
    }
    std::cerr << "Checking the backups of " << *location << " ..." << std::endl;
    const Result<RestorePlan> plan = PlanRestore(*location);
    if (!plan) {
        std::cerr << "vorlane-cli: cannot restore: " << plan.message() << '\n';
        return kExitBadInput;
    }
    if (line.dryRun) {
        std::cout << (line.json ? JsonText(RestoreJson(*plan, true)) : RestoreText(*plan)) << std::flush;
        return std::cout ? kExitSuccess : kExitFailed;
    }
    if (!Confirmed(line, *plan))
        return kExitBadInput;

    const RestoreOutcome outcome = CarryOutRestore(*plan);
    if (!outcome.status) {
        std::cerr << "vorlane-cli: " << outcome.status.message() << '\n';
        return kExitFailed;
    }
    if (!outcome.warning.empty())
        std::cerr << outcome.warning;
    if (line.json)
        std::cout << JsonText(RestoreJson(*plan, false));
    else
        std::cout << "Restored " << plan->archive.currentPath << " and " << plan->manifest.currentPath
                  << " as they were before the removal.\n";
    std::cout << std::flush;
    return kExitSuccess;
}

} // namespace vorlane::cli
