#include "cli/plan_output.h"

#include "cli/feature_output.h"

#include <algorithm>

namespace vorlane::cli {

namespace {

std::string NameOf(const WideString& id, const std::vector<ListedFeature>& chosen)
{
    const auto found = std::find_if(chosen.begin(), chosen.end(), [&](const ListedFeature& f) { return f.id == id; });
    return found == chosen.end() ? std::string() : OneLine(found->displayName);
}

} // namespace

std::string PlanText(const TrimPlan& plan, const std::vector<ListedFeature>& chosen)
{
    std::string text = "Installfeatures to remove:\n";
    for (const WideString& id : plan.features)
        text += "  " + NameOf(id, chosen) + "  (" + OneLine(id) + ")\n";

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

nlohmann::ordered_json PlanJson(const TrimPlan& plan)
{
    nlohmann::ordered_json remove = nlohmann::ordered_json::array();
    for (const WideString& id : plan.features)
        remove.push_back(WideToNarrow(id));
    nlohmann::ordered_json prefixes = nlohmann::ordered_json::array();
    for (const WideString& prefix : plan.prefixes)
        prefixes.push_back(WideToNarrow(prefix));
    return {{"remove", remove}, {"prefixes", prefixes}, {"entries", plan.entries}, {"bytes", plan.bytes}};
}

} // namespace vorlane::cli
