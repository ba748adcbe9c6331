#include "plan/planning.h"

#include "plan/occurrence_trie.h"
#include "plan/substring_index.h"

#include <unordered_set>

namespace vorlane {

void CollectDeletePrefixes(const std::vector<WideString>& chosenRequirementIds,
                           const std::vector<WideString>& remainingRequirementIds, std::vector<WideString>& prefixes)
{
    // Every candidate is a leading part of its chosen id, so all of them fit
    // in one trie; a single pass over the remaining ids then tells which
    // candidates they contain. The work grows with the total length of the
    // ids rather than with the product of their numbers.
    struct Candidate {
        std::size_t end;
        OccurrenceTrie::Node node;
    };
    std::size_t chosenLength = 0;
    for (const WideString& id : chosenRequirementIds)
        chosenLength += id.size();
    OccurrenceTrie trie;
    trie.Reserve(chosenLength);
    std::vector<Candidate> candidates;
    std::vector<std::size_t> firstCandidate;
    firstCandidate.reserve(chosenRequirementIds.size() + 1);
    for (const WideString& id : chosenRequirementIds) {
        firstCandidate.push_back(candidates.size());
        const auto firstDot = id.find(u'.');
        if (firstDot == WideString::npos)
            continue;
        OccurrenceTrie::Node node = OccurrenceTrie::kRoot;
        std::size_t walked = 0;
        for (auto dot = id.find(u'.', firstDot + 1); dot != WideString::npos; dot = id.find(u'.', dot + 1)) {
            for (; walked < dot; ++walked)
                node = trie.Step(node, id[walked]);
            candidates.push_back(Candidate{dot, node});
        }
    }
    firstCandidate.push_back(candidates.size());
    trie.MarkOccurrencesIn(remainingRequirementIds);

    // The list grows while it is searched, so it gets an index that grows too.
    SubstringIndex taken;
    for (const WideString& prefix : prefixes)
        taken.Add(prefix);
    for (std::size_t i = 0; i < chosenRequirementIds.size(); ++i) {
        for (std::size_t c = firstCandidate[i]; c < firstCandidate[i + 1]; ++c) {
            if (trie.Occurs(candidates[c].node))
                continue; // a remaining id contains the candidate
            const std::u16string_view candidate(chosenRequirementIds[i].data(), candidates[c].end);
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
