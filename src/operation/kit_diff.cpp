/*
 * Compares the installfeatures of two kit releases by id and tells how a saved selection fits the
 * newer one. CompareKits indexes both lists in sorted maps and walks them, which puts its results
 * in id order. FitSelection takes that difference together with the new list it was made from, and
 * reports names that match nothing and additions that the selection covers.
 */
#include "operation/kit_diff.h"

#include <fnmatch.h>

#include <algorithm>
#include <map>

namespace vorlane {
namespace {

// The map points into the list, which must outlive it and stay unchanged. Of entries with the same
// id, the first one counts.
std::map<WideString, const ListedFeature*> ById(const std::vector<ListedFeature>& list)
{
    std::map<WideString, const ListedFeature*> byId;
    for (const ListedFeature& feature : list)
        byId.emplace(feature.id, &feature);
    return byId;
}

// The pattern must cover the whole id: "web*" matches "web-1.0" but not "myweb". With no flags
// set, a star also matches slashes and leading dots.
bool Matches(const std::string& pattern, const WideString& id)
{
    return ::fnmatch(pattern.c_str(), WideToNarrow(id).c_str(), 0) == 0;
}

} // namespace

KitDifference CompareKits(const std::vector<ListedFeature>& oldList, const std::vector<ListedFeature>& newList)
{
    const auto before = ById(oldList);
    const auto after = ById(newList);
    KitDifference difference;
    for (const auto& [id, feature] : after) {
        const auto old = before.find(id);
        if (old == before.end()) {
            difference.added.push_back(*feature);
            continue;
        }
        // Independent of the size check below, so one installfeature can be listed as both renamed
        // and resized.
        if (old->second->displayName != feature->displayName)
            difference.renamed.push_back({id, old->second->displayName, feature->displayName});
        if (old->second->uncompressedSize != feature->uncompressedSize)
            difference.resized.push_back(
                {id, feature->displayName, old->second->uncompressedSize, feature->uncompressedSize});
    }
    for (const auto& [id, feature] : before)
        if (!after.contains(id))
            difference.dropped.push_back(*feature);
    return difference;
}

SelectionFit FitSelection(const KitDifference& difference, const std::vector<ListedFeature>& newList,
                          const std::vector<WideString>& ids, const std::vector<std::string>& patterns)
{
    SelectionFit fit;
    const auto offered = ById(newList);
    // Ids and patterns share this list, so a text given as both is noted once, at its first place.
    const auto note = [&fit](std::string text) {
        if (std::find(fit.notOffered.begin(), fit.notOffered.end(), text) == fit.notOffered.end())
            fit.notOffered.push_back(std::move(text));
    };
    for (const WideString& id : ids)
        if (!offered.contains(id))
            note(WideToNarrow(id));
    // A pattern that matches no id is noted as given; with an empty new list that is every
    // pattern.
    for (const std::string& pattern : patterns)
        if (std::none_of(newList.begin(), newList.end(),
                         [&](const ListedFeature& feature) { return Matches(pattern, feature.id); }))
            note(pattern);
    for (const ListedFeature& added : difference.added) {
        // Joined into one test so that an addition named by an id and by several patterns is still
        // listed once.
        const bool named = std::find(ids.begin(), ids.end(), added.id) != ids.end() ||
                           std::any_of(patterns.begin(), patterns.end(),
                                       [&](const std::string& pattern) { return Matches(pattern, added.id); });
        if (named)
            fit.newMatches.push_back(added);
    }
    return fit;
}

} // namespace vorlane
