#include "cli/plan_output.h"

#include "cli/feature_output.h"
#include "operation/trim_into_folder.h"

namespace vorlane::cli {

std::string PlanText(const TrimPlan& plan, const std::vector<ListedFeature>& chosen)
{
    std::string text = "Installfeatures to remove:\n";
    for (const ListedFeature& feature : chosen)
        text += "  " + OneLine(feature.displayName) + "  (" + OneLine(feature.id) + ")\n";

    text += "Deletion prefixes, in the order found:\n";
    if (plan.prefixes.empty())
        text += "  none: every requirement is shared with a kept installfeature or has fewer than two dots\n";
    for (const WideString& prefix : plan.prefixes)
        text += "  " + OneLine(prefix) + "\n";

    text += "Archive entries to delete: " + std::to_string(plan.entries.size()) + "\n";
    for (const NarrowString& entry : plan.entries)
        text += "  " + OneLine(std::string_view(entry)) + "\n";
    text += "Total: " + std::to_string(plan.bytes) + " bytes uncompressed\n";
    return text;
}

nlohmann::ordered_json AlreadyRemovedJson(const std::vector<RemovedFeature>& alreadyRemoved)
{
    // Made an array explicitly: with nothing removed it prints as [], where a default-built value
    // would print as null.
    nlohmann::ordered_json gone = nlohmann::ordered_json::array();
    for (const RemovedFeature& feature : alreadyRemoved)
        gone.push_back(FeatureJson(feature.id, feature.displayName));
    return gone;
}

nlohmann::ordered_json PlanJson(nlohmann::ordered_json object, const TrimPlan& plan,
                                const std::vector<ListedFeature>& chosen,
                                const std::vector<RemovedFeature>& alreadyRemoved,
                                const std::vector<std::string>& skipped)
{
    nlohmann::ordered_json features = nlohmann::ordered_json::array();
    for (const ListedFeature& feature : chosen)
        features.push_back(FeatureJson(feature.id, feature.displayName));
    nlohmann::ordered_json prefixes = nlohmann::ordered_json::array();
    for (const WideString& prefix : plan.prefixes)
        prefixes.push_back(WideToNarrow(prefix));
    object["installfeatures"] = std::move(features);
    object["alreadyRemoved"] = AlreadyRemovedJson(alreadyRemoved);
    object["skipped"] = skipped;
    object["prefixes"] = std::move(prefixes);
    object["entries"] = plan.entries;
    object["entryCount"] = plan.entries.size();
    object["bytes"] = plan.bytes;
    object["archiveBackup"] = plan.archiveBackup;
    object["manifestBackup"] = plan.manifestBackup;
    return object;
}

nlohmann::ordered_json WithOutputFolder(nlohmann::ordered_json object, const std::string& output)
{
    // Erasing a key that is not there does nothing, so the object need not hold the backup names.
    // The new key lands last because an ordered_json keeps the order of insertion.
    object.erase("archiveBackup");
    object.erase("manifestBackup");
    object["output"] = OutputFolderPath(output);
    return object;
}

int OutputFolderOrExplain(const CommandLine& line, const NarrowString& kitFolder, const Reporter& report)
{
    // Without --output there is no folder to check. RunPlanCommand tests the result as a truth
    // value, so it goes on only because kExitSuccess is 0.
    if (line.output.empty())
        return kExitSuccess;
    if (Status fits = CheckOutputFolder(kitFolder, OutputFolderPath(line.output)); !fits)
        return report.Fail(kOutputRefused, fits.message() + "; nothing was changed");
    return kExitSuccess;
}

} // namespace vorlane::cli
