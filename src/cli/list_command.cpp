#include "cli/list_command.h"

#include "cli/feature_output.h"
#include "cli/kit_loading.h"

namespace vorlane::cli {

int RunListCommand(const CommandLine& line)
{
    Reporter report(line.json, line.quiet, line.kit);
    const CommandKit loaded = LoadKitOrExplain(line, report);
    if (!loaded.kit)
        return loaded.failureExit;
    const std::unique_ptr<Kit>& kit = loaded.kit;

    const std::vector<ListedFeature> features = kit->ListedFeatures();
    if (line.json) {
        nlohmann::ordered_json object = report.Object();
        object["installfeatures"] = FeaturesJson(features);
        return report.Result(object);
    }
    if (features.empty())
        report.Note("This kit offers no installfeature that can be removed.");
    return report.Result(FeatureTable(features));
}

} // namespace vorlane::cli
