#include "cli/restore_command.h"

#include "cli/confirmation.h"
#include "cli/feature_output.h"
#include "cli/kit_loading.h"
#include "cli/restore_output.h"
#include "operation/restore_job.h"
#include "operation/restore_text.h"
#include "sys/interrupt_guard.h"

#include <iostream>

namespace vorlane::cli {

namespace {

// A kit without backups has no run to undo: nothing to do, not a fault.
int Refused(const Reporter& report, const NarrowString& kitFolder, const std::string& why)
{
    if (KitBackups(kitFolder).empty())
        return report.Fail(kNothingToDo, "nothing to restore: the kit has no backups, so no trim to undo");
    return report.Fail(kRestoreRefused, "cannot restore: " + OneLineMessage(why));
}

int Report(const Reporter& report, const CommandLine& line, const RestoreResult& result)
{
    const std::string why = OneLineMessage(result.outcome.message());
    switch (result.status) {
    case JobStatus::Completed:
        break;
    case JobStatus::Cancelled: // nothing asks the command's restore to stop
    case JobStatus::Failed:
        return report.Fail(kRunFailed, "the restore failed and the kit was put back as it was: " + why);
    case JobStatus::KitBusy:
        return report.Fail(kKitBusy, "cannot restore: " + why);
    case JobStatus::KitChanged:
        return report.Fail(kKitChanged, "cannot restore: " + why);
    case JobStatus::Refused:
        return Refused(report, result.plan.kitFolder.empty() ? line.kit : result.plan.kitFolder,
                       result.outcome.message());
    }
    if (!result.warning.empty())
        std::cerr << "vorlane-cli: " << OneLineMessage(result.warning) << std::endl;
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
    const std::optional<NarrowString> location = KitFolderOrExplain(line, report);
    if (!location)
        return kNotAKit.status;
    if (!RecoverKitOrExplain(*location, report))
        return kRunFailed.status;
    report.Note("Checking the backups of " + *location + " ...");
    const Result<RestorePlan> plan = PlanRestore(*location);
    if (!plan)
        return Refused(report, *location, plan.message());
    if (line.dryRun)
        return report.Result(line.json ? JsonText(RestoreJson(report.Object(), *plan, true))
                                       : RestoreDescription(*plan));
    if (const int refused = ConfirmOrExplain(line, RestoreDescription(*plan), "restore", report))
        return refused;

    // A signal does not end the program halfway; a restore is short anyway.
    const InterruptGuard guard;
    SilentObserver observer;
    const RestoreResult result = RestoreKit(*location, *plan, observer);
    const int status = Report(report, line, result);
    if (!guard.Interrupted())
        return status;
    std::cerr << "vorlane-cli: interrupted (" << SignalName(guard.Signal()) << ") during the restore, which "
              << (result.status == JobStatus::Completed ? "has completed" : "left the kit as it was") << std::endl;
    return report.EndBySignal(guard.Signal());
}

} // namespace vorlane::cli
