#include "cli/trim_command.h"

#include "cli/confirmation.h"
#include "cli/exit_codes.h"
#include "cli/feature_choice.h"
#include "cli/feature_output.h"
#include "cli/kit_argument.h"
#include "cli/kit_loading.h"
#include "cli/properties_trace.h"
#include "cli/stage_display.h"
#include "cli/terminal.h"
#include "operation/feature_choice.h"
#include "operation/trim_session.h"
#include "sys/interrupt_guard.h"

#include <unistd.h>

#include <iostream>

namespace vorlane::cli {

namespace {

// Without a terminal nobody can answer the question, and a removal nobody
// confirmed must not happen.
bool Confirmed(const CommandLine& line, const std::vector<ListedFeature>& chosen)
{
    if (line.yes)
        return true;
    if (!IsTerminal(STDIN_FILENO)) {
        std::cerr << "vorlane-cli: trim asks for confirmation, but standard input is not a terminal.\n"
                     "Nothing was changed. Add --yes to trim without asking.\n";
        return false;
    }
    if (!AskConfirmation(ConfirmationText(NamesOf(chosen)), std::cin, std::cerr)) {
        std::cerr << "Cancelled. Nothing was changed.\n";
        return false;
    }
    return true;
}

// The display, and a stop before the next stage once a signal has come.
class GuardedDisplay : public StageObserver {
public:
    GuardedDisplay(StageDisplay& display, const InterruptGuard& guard) : m_display(display), m_guard(guard) {}
    void AdvanceStage(const std::string& statusText) override { m_display.AdvanceStage(statusText); }
    bool CancelRequested() override { return m_guard.Interrupted(); }

private:
    StageDisplay& m_display;
    const InterruptGuard& m_guard;
};

// {"removed", "prefixes", "entriesRemoved", "bytesRemoved", "archiveBackup",
// "manifestBackup", "engine"}: what the run did, from its own record.
nlohmann::ordered_json TrimJson(const std::vector<WideString>& removedIds, const TrimJobResult& result)
{
    nlohmann::ordered_json removed = nlohmann::ordered_json::array();
    for (const WideString& id : removedIds)
        removed.push_back(WideToNarrow(id));
    nlohmann::ordered_json prefixes = nlohmann::ordered_json::array();
    for (const WideString& prefix : result.deletePrefixes)
        prefixes.push_back(WideToNarrow(prefix));
    return {{"removed", removed},
            {"prefixes", prefixes},
            {"entriesRemoved", result.entriesRemoved},
            {"bytesRemoved", result.bytesRemoved},
            {"archiveBackup", result.archiveBackup},
            {"manifestBackup", result.manifestBackup},
            {"engine", std::string(EngineKindName(result.engine))}};
}

int Report(const CommandLine& line, const std::vector<WideString>& removedIds, const TrimJobResult& result)
{
    switch (result.status) {
    case JobStatus::Completed:
        if (line.json)
            std::cout << JsonText(TrimJson(removedIds, result));
        else
            std::cout << "Previous archive kept as " << result.archiveBackup << "\nPrevious manifest kept as "
                      << result.manifestBackup << '\n';
        std::cout.flush();
        if (!result.note.empty() && !line.quiet)
            std::cerr << result.note << '\n';
        return kExitSuccess;
    case JobStatus::KitBusy:
    case JobStatus::KitChanged:
        std::cerr << "vorlane-cli: the trim was refused: " << result.outcome.message() << "\nNothing was changed.\n";
        return kExitFailed;
    case JobStatus::Cancelled:
        std::cerr << "vorlane-cli: interrupted; the run was stopped: " << result.outcome.message() << '\n';
        return kExitFailed;
    case JobStatus::Failed:
        break;
    }
    std::cerr << "vorlane-cli: the trim failed: " << result.outcome.message() << '\n';
    return kExitFailed;
}

} // namespace

int RunTrimCommand(const CommandLine& line)
{
    TrimSession session;
    const ToolDiscovery tools = session.DiscoverTools();
    if (line.verbose && !tools.message.empty())
        std::cerr << tools.message << '\n';

    if (!KitArgumentExists(line.kit)) {
        std::cerr << MissingKitMessage(line.kit) << '\n';
        return kExitBadInput;
    }
    if (!RecoverKitOrExplain(KitLocationOfGivenPath(line.kit)))
        return kExitFailed;
    const Status loaded = session.LoadKit(line.kit, PropertiesTraceFor(line.verbose));
    if (!loaded) {
        std::cerr << loaded.message() << '\n';
        return kExitBadInput;
    }

    session.SetEngine(line.engine);
    session.SetVerify(line.verify);
    PreparedTrim prepared = session.PrepareTrim(TypedIds(line.ids));
    if (!prepared.choice.unknown.empty()) {
        std::cerr << UnknownIdsMessage(prepared.choice.unknown) << '\n';
        return kExitBadInput;
    }
    if (!prepared.job) {
        std::cerr << "vorlane-cli: " << prepared.job.message() << "\nNothing was changed.\n";
        return kExitBadInput;
    }
    if (!Confirmed(line, prepared.choice.chosen))
        return kExitBadInput;

    const std::unique_ptr<StageDisplay> display = StageDisplayForThisProcess(line.quiet);
    const InterruptGuard guard;
    GuardedDisplay observer(*display, guard);
    display->FirstStep();
    const TrimJobResult result = std::move(prepared.job).value().Run(observer);
    display->Finish();

    if (guard.Interrupted() && result.status == JobStatus::Completed)
        std::cerr << "vorlane-cli: interrupted; the run was not stopped halfway and has completed.\n";
    return Report(line, IdsOf(prepared.choice.chosen), result);
}

} // namespace vorlane::cli
