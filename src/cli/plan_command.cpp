#include "cli/plan_command.h"

#include "cli/exit_codes.h"
#include "cli/feature_choice.h"
#include "cli/feature_output.h"
#include "cli/kit_loading.h"
#include "cli/plan_output.h"
#include "operation/plan_listing.h"

#include <iostream>

namespace vorlane::cli {

int RunPlanCommand(const CommandLine& line)
{
    const CommandKit loaded = LoadKitOrExplain(line);
    if (!loaded.kit)
        return loaded.failureExit;
    const std::unique_ptr<Kit>& kit = loaded.kit;

    const FeatureChoice choice = ChooseFeatures(kit->ListedFeatures(), line.ids);
    if (!choice.unknown.empty()) {
        std::cerr << UnknownIdsMessage(choice.unknown) << '\n';
        return kExitBadInput;
    }

    PlannedRemoval plan;
    const Status planned = PlanRemoval(*kit, IdsOf(choice.chosen), plan);
    if (!planned) {
        std::cerr << "vorlane-cli: no plan could be made: " << planned.message() << '\n';
        return kExitFailed;
    }
    std::cout << (line.json ? JsonText(PlanJson(plan)) : PlanText(plan, choice.chosen));
    return kExitSuccess;
}

} // namespace vorlane::cli
