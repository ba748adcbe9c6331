#include "cli/plan_command.h"

#include "cli/exit_codes.h"
#include "cli/feature_choice.h"
#include "cli/feature_output.h"
#include "cli/kit_loading.h"
#include "cli/plan_output.h"
#include "operation/feature_choice.h"
#include "operation/trim_plan.h"

#include <iostream>

namespace vorlane::cli {

int RunPlanCommand(const CommandLine& line)
{
    const CommandKit loaded = LoadKitOrExplain(line);
    if (!loaded.kit)
        return loaded.failureExit;
    const std::unique_ptr<Kit>& kit = loaded.kit;

    const FeatureChoice choice = ChooseFeatures(kit->ListedFeatures(), TypedIds(line.ids));
    if (!choice.unknown.empty()) {
        std::cerr << UnknownIdsMessage(choice.unknown) << '\n';
        return kExitBadInput;
    }

    const Result<TrimPlan> plan = PlanTrim(*kit, IdsOf(choice.chosen));
    if (!plan) {
        std::cerr << "vorlane-cli: no plan could be made: " << plan.message() << '\n';
        return kExitFailed;
    }
    std::cout << (line.json ? JsonText(PlanJson(*plan)) : PlanText(*plan, choice.chosen));
    return kExitSuccess;
}

} // namespace vorlane::cli
