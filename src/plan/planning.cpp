#include "plan/planning.h"

#include "plan/occurrence_trie.h"
#include "plan/substring_index.h"

#include <unordered_set>

namespace vorlane {

namespace {

// Ids are WideStrings, or views of those of the installfeature records.
template <typename Ids>
std::size_t TotalLength(const Ids& ids)
{
    std::size_t length = 0;
    for (const auto& id : ids)
        length += id.size();
    return length;
}

// Calls take(candidate) for the first candidate of each chosen id (in
// order) that no remaining id contains, if it has one. Every candidate is a
// leading part of its chosen id, so all of them fit in one trie; a single
// pass over the remaining ids then tells which candidates they contain.
template <typename Ids, typename Take>
void FirstFreeCandidatesByTrie(const Ids& chosen, const Ids& remaining, const Take& take)
{
    struct Candidate {
        std::size_t end;
        OccurrenceTrie::Node node;
    };
    OccurrenceTrie trie;
    trie.Reserve(TotalLength(chosen));
    std::vector<Candidate> candidates;
    std::vector<std::size_t> firstCandidate;
    firstCandidate.reserve(chosen.size() + 1);
    for (const std::u16string_view id : chosen) {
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
    trie.MarkOccurrencesIn(remaining);
    for (std::size_t i = 0; i < chosen.size(); ++i)
        for (std::size_t c = firstCandidate[i]; c < firstCandidate[i + 1]; ++c)
            if (!trie.Occurs(candidates[c].node)) {
                take(std::u16string_view(chosen[i].data(), candidates[c].end));
                break;
            }
}

// The same from an index of the remaining ids, when they are the fewer (a
// selection that keeps only a few): each candidate is looked up in it.
template <typename Ids, typename Take>
void FirstFreeCandidatesByIndex(const Ids& chosen, const Ids& remaining, const Take& take)
{
    SubstringIndex kept;
    for (const std::u16string_view id : remaining)
        kept.Add(id);
    for (const std::u16string_view id : chosen) {
        const auto firstDot = id.find(u'.');
        if (firstDot == WideString::npos)
            continue;
        for (auto dot = id.find(u'.', firstDot + 1); dot != WideString::npos; dot = id.find(u'.', dot + 1)) {
            const std::u16string_view candidate(id.data(), dot);
            if (!kept.Contains(candidate)) {
                take(candidate);
                break;
            }
        }
    }
}

template <typename Ids>
void CollectPrefixes(const Ids& chosen, const Ids& remaining, std::vector<WideString>& prefixes)
{
    // The list grows while it is searched, so it gets an index that grows too.
    SubstringIndex taken;
    for (const WideString& prefix : prefixes)
        taken.Add(prefix);
    const auto take = [&](std::u16string_view candidate) {
        if (!taken.Contains(candidate)) {
            prefixes.emplace_back(candidate);
            taken.Add(candidate);
        }
    };
    // Either way the work grows with the total length of the ids rather than
    // with the product of their numbers; the structure is built over the
    // shorter side.
    if (TotalLength(remaining) < TotalLength(chosen))
        FirstFreeCandidatesByIndex(chosen, remaining, take);
    else
        FirstFreeCandidatesByTrie(chosen, remaining, take);
}

} // namespace

void CollectDeletePrefixes(const std::vector<WideString>& chosenRequirementIds,
                           const std::vector<WideString>& remainingRequirementIds, std::vector<WideString>& prefixes)
{
    CollectPrefixes(chosenRequirementIds, remainingRequirementIds, prefixes);
}

namespace {

// The split of SplitRequirements into two lists of any kind of string.
template <typename Ids>
void Split(const InstallFeatureMap& allFeatures, const std::vector<WideString>& selectedIds, Ids& chosen,
           Ids& remaining)
{
    const std::unordered_set<std::u16string_view> selected(selectedIds.begin(), selectedIds.end());
    for (const auto& [id, feature] : allFeatures) {
        Ids& target = selected.contains(id) ? chosen : remaining;
        for (const auto& [requirementId, requirement] : feature.requirements)
            target.emplace_back(requirementId);
    }
}

} // namespace

RequirementSplit SplitRequirements(const InstallFeatureMap& allFeatures, const std::vector<WideString>& selectedIds)
{
    RequirementSplit split;
    Split(allFeatures, selectedIds, split.chosen, split.remaining);
    return split;
}

std::vector<WideString> PlanDeletePrefixes(const InstallFeatureMap& allFeatures,
                                           const std::vector<WideString>& selectedIds)
{
    // Views of the records' ids: a selection of many installfeatures copies none of them.
    std::vector<std::u16string_view> chosen;
    std::vector<std::u16string_view> remaining;
    Split(allFeatures, selectedIds, chosen, remaining);
    std::vector<WideString> prefixes;
    CollectPrefixes(chosen, remaining, prefixes);
    return prefixes;
}

} // namespace vorlane
