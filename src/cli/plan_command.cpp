/*
 * Carries out the dry run: finds the kit, settles which installfeatures are meant, checks the
 * output folder if one was named, makes the plan and prints it as text or JSON. Each step starts
 * only when the one before it succeeded, and the exit status of the first one that fails is what
 * the command returns.
 */
#include "cli/plan_command.h"

#include "cli/feature_choice.h"
#include "cli/kit_loading.h"
#include "cli/plan_output.h"
#include "operation/feature_choice.h"
#include "operation/trim_into_folder.h"
#include "operation/trim_plan.h"

namespace vorlane::cli {

int RunPlanCommand(const CommandLine& line)
{
    Reporter report(line.json, line.quiet, line.kit);
    const CommandKit loaded = LoadKitOrExplain(line, report);
    if (!loaded.kit)
        return loaded.failureExit;
    // A reference only: loaded stays the owner and must live as long as the kit is used.
    const std::unique_ptr<Kit>& kit = loaded.kit;
    const ChosenFeatures chosen = ChooseOrExplain(line, *kit, report);
    if (chosen.failure != kExitSuccess)
        return chosen.failure;

    // trim --dry-run --output: the folder is checked as the trim would.
    if (const int refused = OutputFolderOrExplain(line, kit->Location(), report))
        return refused;

    // Only the ids go into the planning; the display names stay in chosen.features, which the
    // output below needs.
    const Result<TrimPlan> plan = PlanTrim(*kit, IdsOf(chosen.features));
    if (!plan)
        return report.Fail(kRunFailed, "no plan could be made: " + plan.message());
    if (line.json) {
        nlohmann::ordered_json object =
            PlanJson(report.Object(), *plan, chosen.features, chosen.alreadyRemoved, chosen.skipped);
        return report.Result(line.output.empty() ? object : WithOutputFolder(std::move(object), line.output));
    }
    if (!line.output.empty())
        return report.Result(PlanText(*plan, chosen.features) + "Trimmed kit to be written to " +
                             OutputFolderPath(line.output) + "\n");
    return report.Result(PlanText(*plan, chosen.features));
}

} // namespace vorlane::cli
