/*
 * Removes what earlier runs left in a kit, in the order plan, question, removal, report. One plan
 * serves the dry run, the question and the removal itself, so the user confirms the same list that
 * is then handed on for deletion. Each way out goes through the reporter or a helper that yields
 * an exit status, and a signal during the removal is dealt with only after the result has been
 * reported.
 */
#include "cli/clean_command.h"

#include "cli/confirmation.h"
#include "cli/feature_output.h"
#include "cli/kit_loading.h"
#include "cli/stopped_run.h"
#include "operation/kit_clean.h"
#include "sys/interrupt_guard.h"

#include <iostream>

namespace vorlane::cli {

namespace {

// Each path ends its own line, so a caller can append the next sentence directly.
std::string Listing(const CleanPlan& plan)
{
    std::string text;
    for (const CleanedFile& file : plan.files)
        text += "  " + OneLine(std::string_view(file.path)) + "\n";
    return text;
}

// {"removed": [paths], "bytesFreed": N, "dryRun": bool} after the object's beginning.
nlohmann::ordered_json CleanJson(nlohmann::ordered_json object, const CleanPlan& plan, bool dryRun)
{
    // Going through a vector makes an empty plan an empty JSON array, not null.
    std::vector<std::string> paths;
    for (const CleanedFile& file : plan.files)
        paths.push_back(file.path);
    object["removed"] = paths;
    object["bytesFreed"] = plan.bytesFreed;
    object["dryRun"] = dryRun;
    return object;
}

std::string Freed(const CleanPlan& plan) { return std::to_string(plan.bytesFreed) + " bytes"; }

// Only a completed clean gets past the switch; each other status returns its own refusal or
// failure from there.
int Report(const Reporter& report, const CommandLine& line, const CleanResult& result)
{
    const std::string why = OneLineMessage(result.outcome.message());
    switch (result.status) {
    case JobStatus::Completed:
        break;
    case JobStatus::KitBusy:
        return report.Fail(kKitBusy, "cannot clean: " + why);
    case JobStatus::KitChanged:
        return report.Fail(kKitChanged, "cannot clean: " + why);
    case JobStatus::Cancelled: // nothing asks the command's clean to stop
    case JobStatus::Refused:
    case JobStatus::Failed:
        return ReportFailedRun(report, "clean", result.left, result.outcome.message(), result.plan.kitFolder);
    }
    // A warning does not turn success into failure: it goes to standard error and the normal
    // result still follows.
    if (!result.warning.empty())
        std::cerr << "vorlane-cli: " << OneLineMessage(result.warning) << std::endl;
    if (line.json)
        return report.Result(CleanJson(report.Object(), result.plan, false), true);
    return report.Result("Removed:\n" + Listing(result.plan) + "Freed " + Freed(result.plan) + ".\n", true);
}

} // namespace

int RunCleanCommand(const CommandLine& line)
{
    Reporter report(line.json, line.quiet, line.kit);
    const auto [location, notFound] = RecoveredKitFolderOrExplain(line, report);
    if (!location)
        return notFound;
    const Result<CleanPlan> plan = PlanClean(*location);
    if (!plan)
        return report.Fail(kRunFailed, "cannot clean: " + plan.message() + "; nothing was changed");
    // Tested before the dry run, so --dry-run on a kit with nothing to remove also ends with
    // kNothingToDo.
    if (plan->files.empty())
        return report.Fail(kNothingToDo, "nothing to clean: the kit holds no backups or run records");
    // Returns before the question: a dry run needs neither --yes nor a terminal.
    if (line.dryRun)
        return report.Result(line.json ? JsonText(CleanJson(report.Object(), *plan, true))
                                       : "Would remove:\n" + Listing(*plan) + "Would free " + Freed(*plan) + ".\n");
    const std::string question = "Remove the backups and run records of earlier runs (" + Freed(*plan) +
                                 "); no earlier run can be restored afterwards:\n" + Listing(*plan);
    // Zero means go on; any other value is the exit status of a refusal that was already told.
    if (const int refused = ConfirmOrExplain(line, question, "clean", report))
        return refused;

    // A signal does not end the program halfway; a clean is short anyway.
    const InterruptGuard guard;
    SilentObserver observer;
    const CleanResult result = CleanKit(*plan, observer);
    // Reported before the signal is looked at, so an interrupted run still says what it did.
    const int status = Report(report, line, result);
    if (!guard.Interrupted())
        return status;
    // Takes the place of the status from Report, which counts only when no signal came.
    return EndInterruptedRun(report, guard.Signal(), "clean", result.status, result.left, *location);
}

} // namespace vorlane::cli
