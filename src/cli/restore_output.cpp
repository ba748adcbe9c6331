/*
 * Describes a restore, done or only planned, in the JSON object the caller has begun. The
 * installfeatures come from the run record inside the plan, the file paths from its archive and
 * manifest.
 */
#include "cli/restore_output.h"

#include "cli/feature_output.h"

namespace vorlane::cli {

nlohmann::ordered_json RestoreJson(nlohmann::ordered_json object, const RestorePlan& plan, bool dryRun)
{
    nlohmann::ordered_json features = nlohmann::ordered_json::array();
    for (const RemovedFeature& feature : plan.record.removed)
        features.push_back(FeatureJson(feature.id, feature.displayName));
    nlohmann::ordered_json restored = nlohmann::ordered_json::array();
    for (const RestoredFile* file : {&plan.archive, &plan.manifest})
        restored.push_back({{"from", file->backupPath}, {"to", file->currentPath}});
    object["installfeatures"] = std::move(features);
    object["restored"] = std::move(restored);
    // Two plain strings in braces become an array: the library makes an object only when each
    // element is itself a pair that starts with a string, as in the from and to pairs above.
    object["discarded"] = {plan.archive.currentPath, plan.manifest.currentPath};
    object["backupsLeft"] = plan.backupsLeft;
    object["dryRun"] = dryRun;
    return object;
}

} // namespace vorlane::cli
