#include "cli/restore_command.h"

#include "cli/confirmation.h"
#include "cli/exit_codes.h"
#include "cli/feature_output.h"
#include "cli/kit_argument.h"
#include "cli/kit_loading.h"
#include "cli/restore_output.h"
#include "cli/terminal.h"
#include "manifest/kit.h"
#include "operation/restore_job.h"
#include "operation/restore_text.h"
#include "sys/interrupt_guard.h"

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
    if (!AskConfirmation(RestoreDescription(plan), std::cin, std::cerr)) {
        std::cerr << "Cancelled. Nothing was changed.\n";
        return false;
    }
    return true;
}

} // namespace

int RunRestoreCommand(const CommandLine& line)
{
    if (!KitArgumentExists(line.kit)) {
        std::cerr << MissingKitMessage(line.kit) << '\n';
        return kExitBadInput;
    }
    const NarrowString location = KitLocationOfGivenPath(line.kit);
    if (!RecoverKitOrExplain(location))
        return kExitFailed;
    if (!line.quiet)
        std::cerr << "Checking the backups of " << location << " ..." << std::endl;
    const Result<RestorePlan> plan = PlanRestore(location);
    if (!plan) {
        std::cerr << "vorlane-cli: cannot restore: " << plan.message() << '\n';
        return kExitBadInput;
    }
    if (line.dryRun) {
        std::cout << (line.json ? JsonText(RestoreJson(*plan, true)) : RestoreDescription(*plan)) << std::flush;
        return std::cout ? kExitSuccess : kExitFailed;
    }
    if (!Confirmed(line, *plan))
        return kExitBadInput;

    // A signal does not end the program halfway; a restore is short anyway.
    const InterruptGuard guard;
    const RestoreResult result = RestoreKit(location, *plan);
    if (result.status != RestoreStatus::Restored) {
        std::cerr << "vorlane-cli: cannot restore: " << result.outcome.message() << '\n';
        return result.status == RestoreStatus::Refused ? kExitBadInput : kExitFailed;
    }
    if (!result.warning.empty())
        std::cerr << result.warning;
    if (line.json)
        std::cout << JsonText(RestoreJson(result.plan, false));
    else
        std::cout << "Restored " << result.plan.archive.currentPath << " and " << result.plan.manifest.currentPath
                  << " as they were before the removal.\n";
    std::cout << std::flush;
    return kExitSuccess;
}

} // namespace vorlane::cli
