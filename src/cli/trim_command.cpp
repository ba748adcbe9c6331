#include "cli/trim_command.h"

#include "cli/confirmation.h"
#include "cli/feature_choice.h"
#include "cli/feature_output.h"
#include "cli/kit_loading.h"
#include "cli/plan_command.h"
#include "cli/plan_output.h"
#include "cli/properties_trace.h"
#include "cli/stage_display.h"
#include "cli/stopped_run.h"
#include "operation/feature_choice.h"
#include "operation/operation_texts.h"
#include "operation/trim_into_folder.h"
#include "operation/trim_plan.h"
#include "operation/trim_session.h"
#include "sys/interrupt_guard.h"

#include <iostream>

namespace vorlane::cli {

namespace {

// The display, and a stop before the next stage once a signal has come.
class GuardedDisplay : public StageObserver {
public:
    GuardedDisplay(StageDisplay& display, const InterruptGuard& guard) : m_display(display), m_guard(guard) {}
    void AdvanceStage(const std::string& statusText) override { m_display.AdvanceStage(statusText); }
    bool CancelRequested() override { return m_guard.Interrupted(); }
    void ReportBytes(std::uint64_t done, std::uint64_t total) override { m_display.ReportBytes(done, total); }

private:
    StageDisplay& m_display;
    const InterruptGuard& m_guard;
};

// The plan's object with what the run itself did: the backups it took, the
// entries and bytes it removed, and its engine.
nlohmann::ordered_json TrimJson(nlohmann::ordered_json planned, const TrimJobResult& result)
{
    planned["entryCount"] = result.entriesRemoved;
    planned["bytes"] = result.bytesRemoved;
    // Into a new folder nothing is backed up.
    if (!result.outputFolder.empty()) {
        planned.erase("archiveBackup");
        planned.erase("manifestBackup");
    } else {
        planned["archiveBackup"] = result.archiveBackup;
        planned["manifestBackup"] = result.manifestBackup;
    }
    planned["engine"] = std::string(EngineKindName(result.engine));
    if (!result.outputFolder.empty())
        planned["output"] = result.outputFolder;
    return planned;
}

std::string TrimText(const TrimJobResult& result)
{
    if (!result.outputFolder.empty())
        return "Trimmed kit written to " + result.outputFolder + "\n";
    return "Previous archive kept as " + result.archiveBackup + "\nPrevious manifest kept as " + result.manifestBackup +
           "\n";
}

int Report(const Reporter& report, const TrimJobResult& result, const nlohmann::ordered_json& planned, bool json,
           const NarrowString& kitFolder)
{
    switch (result.status) {
    case JobStatus::Completed: {
        // Into a new folder the kit stays as it is, but the folder was made
        // as asked: a lost result is told all the same.
        const bool kitChanged = true;
        const int written =
            json ? report.Result(TrimJson(planned, result), kitChanged) : report.Result(TrimText(result), kitChanged);
        if (!result.note.empty())
            report.Note(result.note);
        return written;
    }
    case JobStatus::KitBusy:
        return report.Fail(kKitBusy, "the trim was refused: " + result.outcome.message() + "; nothing was changed");
    case JobStatus::KitChanged:
        return report.Fail(kKitChanged, "the trim was refused: " + result.outcome.message() + "; nothing was changed");
    case JobStatus::Cancelled:
    case JobStatus::Refused: // only a restore is refused
    case JobStatus::Failed:
        break;
    }
    return ReportFailedRun(report, "trim", result.left, result.outcome.message(), kitFolder);
}

} // namespace

int RunTrimCommand(const CommandLine& line)
{
    // What plan prints, to the byte.
    if (line.dryRun)
        return RunPlanCommand(line);

    Reporter report(line.json, line.quiet, line.kit);
    TrimSession session;
    const ToolDiscovery tools = session.DiscoverTools();
    if (line.verbose && !tools.message.empty())
        std::cerr << tools.message << '\n';

    const auto [location, notFound] = RecoveredKitFolderOrExplain(line, report);
    if (!location)
        return notFound;
    session.SetLanguage(line.language);
    if (const Status loaded = session.LoadRecoveredKit(*location, PropertiesTraceFor(line.verbose)); !loaded)
        return report.Fail(kNotAKit, "not a kit: " + OneLineMessage(loaded.message()));
    const ChosenFeatures chosen = ChooseOrExplain(line, *session.CurrentKit(), report);
    if (chosen.failure != kExitSuccess)
        return chosen.failure;

    if (const int refused = OutputFolderOrExplain(line, *location, report))
        return refused;

    session.SetEngine(line.engine);
    session.SetVerify(line.verify);
    PreparedTrim prepared = session.PrepareTrim(IdsOf(chosen.features), line.output);
    if (!prepared.job)
        return report.Fail(kRunFailed, OneLine(std::string_view(prepared.job.message())) + "; nothing was changed");
    const std::string question =
        ConfirmationText(NamesOf(chosen.features)) +
        (line.output.empty() ? "" : "The trimmed kit goes into " + OutputFolderPath(line.output) + "\n");
    if (const int refused = ConfirmOrExplain(line, question, "trim", report))
        return refused;
    // The entries come from the plan, read from the archive that the run
    // checks it still has; the figures from the run itself.
    nlohmann::ordered_json planned;
    if (line.json) {
        if (!prepared.plan)
            return report.Fail(kRunFailed,
                               "no plan could be made: " + prepared.plan.message() + "; nothing was changed");
        planned = PlanJson(report.Object(), *prepared.plan, chosen.features, chosen.alreadyRemoved, chosen.skipped);
    }

    const std::unique_ptr<StageDisplay> display = StageDisplayForThisProcess(line.quiet, line.progressJson);
    const InterruptGuard guard;
    GuardedDisplay observer(*display, guard);
    display->FirstStep();
    const TrimJobResult result = std::move(prepared.job).value().Run(observer);
    display->Finish();

    if (!guard.Interrupted())
        return Report(report, result, planned, line.json, *location);
    if (result.status == JobStatus::Completed) {
        // Too late to stop: the kit is trimmed, and that is the result.
        static_cast<void>(Report(report, result, planned, line.json, *location));
        std::cerr << "vorlane-cli: interrupted (" << SignalName(guard.Signal())
                  << "); the run was past stopping and has completed" << std::endl;
    } else {
        static_cast<void>(report.Fail(kInterrupted, "interrupted (" + SignalName(guard.Signal()) +
                                                        "); the run was stopped and " +
                                                        WhatWasLeft(result.left, *location)));
    }
    return report.EndBySignal(guard.Signal());
}

} // namespace vorlane::cli
