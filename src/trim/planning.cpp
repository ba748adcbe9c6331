/*
 * Works out which name prefixes a removal may delete. Requirement ids are parted into those of the
 * selected features and those of the features that stay; from a chosen id, the shortest dotted
 * prefix of two or more parts that occurs in no remaining id is taken. PlanDeletePrefixes runs
 * both steps and returns an empty list when nothing is selected.
 */
#include "trim/planning.h"

#include "trim/substring_index.h"

#include <unordered_set>

namespace vorlane {

bool IsSelected(const WideString& id, const std::vector<WideString>& selectedIds)
{
    for (const WideString& selected : selectedIds)
        if (selected == id)
            return true;
    return false;
}

// An empty text is found in every entry, so the answer is then true unless the list is empty.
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
    // Both containment tests go through suffix automata, so the work grows
    // with the total length of the ids rather than with their product.
    std::size_t totalLength = 0;
    for (const WideString& id : remainingRequirementIds)
        totalLength += id.size();
    SubstringIndex remaining;
    remaining.Reserve(totalLength);
    for (const WideString& id : remainingRequirementIds)
        remaining.Add(id);
    SubstringIndex taken;
    for (const WideString& prefix : prefixes)
        taken.Add(prefix);

    // With "a.b.c.d" chosen and "a.b.x" remaining, "a.b" is still in use and "a.b.c" is added. The
    // whole id is never a candidate, and an id with fewer than two dots adds nothing.
    for (const WideString& id : chosenRequirementIds) {
        const auto firstDot = id.find(u'.');
        if (firstDot == WideString::npos)
            continue;
        // Each candidate extends the one before, so the walk through the
        // remaining ids goes on from where the previous candidate ended.
        SubstringIndex::State state = remaining.Start();
        std::size_t walked = 0;
        for (auto dot = id.find(u'.', firstDot + 1); dot != WideString::npos; dot = id.find(u'.', dot + 1)) {
            for (; walked < dot && state != SubstringIndex::kNoState; ++walked)
                state = remaining.Next(state, id[walked]);
            if (state != SubstringIndex::kNoState)
                continue; // a remaining id contains the candidate
            const std::u16string_view candidate(id.data(), dot);
            // Chosen ids that share a prefix add it once; what the caller already had in prefixes
            // counts too.
            if (!taken.Contains(candidate)) {
                prefixes.emplace_back(candidate);
                taken.Add(candidate);
            }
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
        // A requirement of both a selected and a staying feature lands in both lists, and the
        // remaining copy then keeps each of its prefixes from being deleted.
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
