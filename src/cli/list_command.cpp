/*
 * Prints the installfeatures a kit offers for removal, after loading the kit and recovering it if
 * need be.
 */
#include "cli/list_command.h"

#include "cli/exit_codes.h"
#include "cli/feature_output.h"
#include "cli/kit_loading.h"

#include <iostream>

namespace vorlane::cli {

int RunListCommand(const CommandLine& line)
{
    const CommandKit loaded = LoadKitOrExplain(line);
    if (!loaded.kit)
        return loaded.failureExit;
    const std::unique_ptr<Kit>& kit = loaded.kit;

    const std::vector<ListedFeature> features = kit->ListedFeatures();
    // An empty list is still a success: JSON prints [], while the text form puts its sentence on
    // standard error and leaves standard output empty.
    if (line.json)
        std::cout << JsonText(FeaturesJson(features));
    else if (features.empty())
        std::cerr << "This kit offers no installfeature that can be removed.\n";
    else
        std::cout << FeatureTable(features);
    return kExitSuccess;
}

} // namespace vorlane::cli
