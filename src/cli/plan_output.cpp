/*
 * Turns a trim plan into the text or the JSON that is printed. Both forms follow the plan's own
 * order of ids and fetch the display names from the chosen list, since plan.features holds ids
 * only. The JSON functions take the object by value, add to it and return it, so a caller can
 * chain them, and WithOutputFolder reworks what PlanJson built. The check of the output folder
 * stands apart from this and gives an exit status.
 */
#include "cli/plan_output.h"

#include "cli/feature_output.h"
#include "operation/trim_into_folder.h"

#include <unordered_map>

namespace vorlane::cli {

namespace {

// The display names of the chosen installfeatures by id, looked up once per
// planned id.
class NamesById {
public:
    // Keeps pointers into chosen, not copies of the names, so that vector must outlive this object
    // and stay unchanged meanwhile. If an id comes twice, emplace keeps the first name.
    explicit NamesById(const std::vector<ListedFeature>& chosen)
    {
        m_names.reserve(chosen.size());
        for (const ListedFeature& feature : chosen)
            m_names.emplace(feature.id, &feature.displayName);
    }
    WideString operator()(const WideString& id) const
    {
        // An id that is not among the chosen ones gives an empty name, not an error.
        const auto found = m_names.find(id);
        return found == m_names.end() ? WideString() : *found->second;
    }

private:
    std::unordered_map<WideString, const WideString*> m_names;
};

} // namespace

std::string PlanText(const TrimPlan& plan, const std::vector<ListedFeature>& chosen)
{
    std::string text = "Installfeatures to remove:\n";
    const NamesById nameOf(chosen);
    for (const WideString& id : plan.features)
        text += "  " + OneLine(nameOf(id)) + "  (" + OneLine(id) + ")\n";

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
    const NamesById nameOf(chosen);
    for (const WideString& id : plan.features)
        features.push_back(FeatureJson(id, nameOf(id)));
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
