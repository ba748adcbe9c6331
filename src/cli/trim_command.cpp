#include "cli/trim_command.h"

#include "cli/confirmation.h"
#include "cli/exit_codes.h"
#include "cli/feature_choice.h"
#include "cli/interrupt_guard.h"
#include "cli/kit_argument.h"
#include "cli/properties_trace.h"
#include "cli/stage_display.h"
#include "cli/terminal.h"
#include "sys/file_ops.h"
#include "trim/kit_files.h"
#include "trim/trim_session.h"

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

} // namespace

int RunTrimCommand(const CommandLine& line)
{
    TrimSession session;
    const ToolDiscovery tools = session.DiscoverTools(GetCurrentDir());
    if (line.verbose && !tools.message.empty())
        std::cerr << tools.message << '\n';

    const std::optional<NarrowString> location = KitLocationOfArgument(line.kit);
    if (!location) {
        std::cerr << MissingKitMessage(line.kit) << '\n';
        return kExitBadInput;
    }
    const Status loaded = session.LoadKit(*location, PropertiesTraceFor(line.verbose));
    if (!loaded) {
        std::cerr << loaded.message() << '\n';
        return kExitBadInput;
    }

    const FeatureChoice choice = ChooseFeatures(session.CurrentKit()->ListedFeatures(), line.ids);
    if (!choice.unknown.empty()) {
        std::cerr << UnknownIdsMessage(choice.unknown) << '\n';
        return kExitBadInput;
    }
    if (!Confirmed(line, choice.chosen))
        return kExitBadInput;

    // The names that are free now are the ones the run gives its backups.
    const NarrowString archiveBackup = FreeBackupPath(*location, WideToNarrow(kArchiveName));
    const NarrowString manifestPath = *location + WideToNarrow(kManifestName);
    const NarrowString manifestFolder = FolderOf(manifestPath);
    const NarrowString manifestBackup = FreeBackupPath(manifestFolder, manifestPath.substr(manifestFolder.size()));

    if (const Status selected = session.SelectFeatures(IdsOf(choice.chosen)); !selected) {
        std::cerr << selected.message() << '\n';
        return kExitBadInput;
    }
    const std::unique_ptr<StageDisplay> display = StageDisplayForThisProcess();
    const InterruptGuard guard;
    display->FirstStep();
    const Status outcome = session.DetermineFeaturesToDelete(*display);
    display->Finish();

    if (guard.Interrupted() && outcome)
        std::cerr << "vorlane-cli: interrupted; the run was not stopped halfway and has completed.\n";
    if (!outcome) {
        std::cerr << "vorlane-cli: the trim failed: " << outcome.message() << '\n';
        return kExitFailed;
    }
    std::cout << "Previous archive kept as " << archiveBackup << "\nPrevious manifest kept as " << manifestBackup
              << std::endl;
    return kExitSuccess;
}

} // namespace vorlane::cli
