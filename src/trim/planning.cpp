#include "trim/planning.h"

#include <unordered_set>

namespace vorlane {

bool IsSelected(const WideString& id, const std::vector<WideString>& selectedIds)
{
    for (const WideString& selected : selectedIds)
        if (selected == id)
            return true;
    return false;
}

bool IsContainedInAny(std::u16string_view text, const std::vector<WideString>& list)
{
    for (const WideString& entry : list)
        if (std::u16string_view(entry).find(text) != std::u16string_view::npos)
            return true;
    return false;
}

void CollectDeletePrefixes(const std::vector<WideString>& chosenRequirementIds,
                           const std::vector<WideString>& remainingRequirementIds, std::vector<WideString>& prefixes)
{
    for (const WideString& id : chosenRequirementIds) {
        const auto firstDot = id.find(u'.');
        if (firstDot == WideString::npos)
            continue;
        for (auto dot = id.find(u'.', firstDot + 1); dot != WideString::npos; dot = id.find(u'.', dot + 1)) {
            const std::u16string_view candidate(id.data(), dot);
            if (IsContainedInAny(candidate, remainingRequirementIds))
                continue;
            if (!IsContainedInAny(candidate, prefixes))
                prefixes.emplace_back(candidate);
            break;
        }
    }
}

RequirementSplit SplitRequirements(const InstallFeatureMap& allFeatures, const std::vector<WideString>& selectedIds)
{
    const std::unordered_set<WideString> selected(selectedIds.begin(), selectedIds.end());
    RequirementSplit split;
    for (const auto& [id, feature] : allFeatures) {
        std::vector<WideString>& target = selected.contains(id) ? split.chosen : split.remaining;
        for (const auto& [requirementId, requirement] : feature.requirements)
            target.push_back(requirementId);
    }
    return split;
}

std::vector<WideString> PlanDeletePrefixes(const InstallFeatureMap& allFeatures,
                                           const std::vector<WideString>& selectedIds)
{
    const RequirementSplit split = SplitRequirements(allFeatures, selectedIds);
    std::vector<WideString> prefixes;
    CollectDeletePrefixes(split.chosen, split.remaining, prefixes);
    return prefixes;
}

} // namespace vorlane
