#include "cli/plan_command.h"

#include "cli/exit_codes.h"
#include "cli/feature_choice.h"
#include "cli/feature_output.h"
#include "cli/kit_loading.h"
#include "manifest/kit.h"
#include "trim/planning.h"

#include <iostream>

namespace vorlane::cli {

int RunPlanCommand(const CommandLine& line)
{
    const std::unique_ptr<Kit> kit = LoadKitOrExplain(line);
    if (!kit)
        return kExitBadInput;
    const FeatureChoice choice = ChooseFeatures(kit->ListedFeatures(), line.ids);
    if (!choice.unknown.empty()) {
        std::cerr << UnknownIdsMessage(choice.unknown) << '\n';
        return kExitBadInput;
    }
    const std::vector<WideString> prefixes = PlanDeletePrefixes(kit->AllFeatures(), IdsOf(choice.chosen));
    for (const auto& p : prefixes)
        std::cout << WideToNarrow(p) << '\n';
    return kExitSuccess;
}

} // namespace vorlane::cli
