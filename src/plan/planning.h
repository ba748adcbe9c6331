#pragma once

#include "manifest/install_feature.h"
#include "sys/strings.h"

#include <string_view>
#include <vector>

namespace vorlane {

// Appends to prefixes, for each chosen requirement id in order, the shortest
// leading part ending before its second, third, ... "." that no remaining
// requirement id contains, unless an entry of prefixes already contains it.
void CollectDeletePrefixes(const std::vector<WideString>& chosenRequirementIds,
                           const std::vector<WideString>& remainingRequirementIds, std::vector<WideString>& prefixes);

// The split of all installfeatures into the chosen and the remaining ones,
// as lists of their requirement ids (by installfeature id, then requirement id).
struct RequirementSplit {
    std::vector<WideString> chosen;
    std::vector<WideString> remaining;
};
RequirementSplit SplitRequirements(const InstallFeatureMap& allFeatures, const std::vector<WideString>& selectedIds);

// The deletion prefixes of a removal of the selected installfeatures, in the
// order in which they are found.
std::vector<WideString> PlanDeletePrefixes(const InstallFeatureMap& allFeatures,
                                           const std::vector<WideString>& selectedIds);

} // namespace vorlane
