/*
 * Undoes the latest removal in a kit: finds its folder, plans the restore, then either describes
 * it for a dry run or asks for confirmation, runs it and reports. Refusals from the planning and
 * from the run end in the same function, so they read alike. The signal guard is set up after the
 * confirmation and before the run, and it is asked about a signal only once the outcome has been
 * told.
 */
#include "cli/restore_command.h"

#include "cli/confirmation.h"
#include "cli/feature_output.h"
#include "cli/kit_loading.h"
#include "cli/restore_output.h"
#include "cli/stopped_run.h"
#include "operation/restore_job.h"
#include "operation/restore_text.h"
#include "sys/interrupt_guard.h"

#include <iostream>

namespace vorlane::cli {

namespace {

// A kit without backups has no run to undo: nothing to do, not a fault; a
// kit that cannot be looked at is a failure.
int Refused(const Reporter& report, NoRestorePlan why, const std::string& text)
{
    // The first two reasons return from inside the switch; the general refusal leaves it for the
    // message below. Without a default label a compiler can warn when a reason is added but not
    // handled.
    switch (why) {
    case NoRestorePlan::NothingToRestore:
        return report.Fail(kNothingToDo, "nothing to restore: the kit has no backups, so no trim to undo");
    case NoRestorePlan::CannotLook:
        return report.Fail(kRunFailed, "cannot restore: " + OneLineMessage(text));
    case NoRestorePlan::Refused:
        break;
    }
    return report.Fail(kRestoreRefused, "cannot restore: " + OneLineMessage(text));
}

int Report(const Reporter& report, const CommandLine& line, const RestoreResult& result, const NarrowString& kitFolder)
{
    // Every status but Completed returns from the switch, so what follows it may take the restore
    // as done.
    const std::string why = OneLineMessage(result.outcome.message());
    switch (result.status) {
    case JobStatus::Completed:
        break;
    case JobStatus::Cancelled: // nothing asks the command's restore to stop
    case JobStatus::Failed:
        // Takes the raw message, not why, because ReportFailedRun makes it one line itself.
        return ReportFailedRun(report, "restore", result.left, result.outcome.message(), kitFolder);
    case JobStatus::KitBusy:
        return report.Fail(kKitBusy, "cannot restore: " + why);
    case JobStatus::KitChanged:
        return report.Fail(kKitChanged, "cannot restore: " + why);
    case JobStatus::Refused:
        // The flag picks the nothing-to-do message and status over the general refusal.
        return Refused(report, result.nothingToRestore ? NoRestorePlan::NothingToRestore : NoRestorePlan::Refused,
                       result.outcome.message());
    }
    if (!result.warning.empty())
        std::cerr << "vorlane-cli: " << OneLineMessage(result.warning) << std::endl;
    // The true says that the kit was changed: if the result cannot be written, the exit status is
    // then kExitResultLost, and a reader that went away does not end the program by SIGPIPE.
    if (line.json)
        return report.Result(RestoreJson(report.Object(), result.plan, false), true);
    return report.Result("Restored " + result.plan.archive.currentPath + " and " + result.plan.manifest.currentPath +
                             " as they were before the removal.\n",
                         true);
}

} // namespace

int RunRestoreCommand(const CommandLine& line)
{
    Reporter report(line.json, line.quiet, line.kit);
    const auto [location, notFound] = RecoveredKitFolderOrExplain(line, report);
    if (!location)
        return notFound;
    report.Note("Checking the backups of " + *location + " ...");
    const RestorePlanning planning = TryPlanRestore(*location);
    if (!planning.plan)
        return Refused(report, planning.why, planning.plan.message());
    // Points into planning, which lives to the end of the function, so the description, the
    // confirmation and the run all use the same plan.
    const RestorePlan* plan = &planning.plan.value();
    if (line.dryRun)
        return report.Result(line.json ? JsonText(RestoreJson(report.Object(), *plan, true))
                                       : RestoreDescription(*plan));
    if (const int refused = ConfirmOrExplain(line, RestoreDescription(*plan), "restore", report))
        return refused;

    // A signal does not end the program halfway; a restore is short anyway.
    const InterruptGuard guard;
    SilentObserver observer;
    const RestoreResult result = RestoreKit(*location, *plan, observer);
    const int status = Report(report, line, result, *location);
    // When a signal came, status is dropped and the signal decides how the program ends. With
    // SIGINT that is death by the signal, or 130 (128 + 2) if it was ignored at start-up.
    if (!guard.Interrupted())
        return status;
    return EndInterruptedRun(report, guard.Signal(), "restore", result.status, result.left, *location);
}

} // namespace vorlane::cli
