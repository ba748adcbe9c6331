#pragma once

#include "manifest/kit.h"
#include "sys/strings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

// What changed between two releases of a kit, in the installfeatures their
// lists offer (ListedFeatures): the ones only the new one offers, the ones
// it no longer offers, the ones whose display name or size changed. Each
// list is in id order.
struct RenamedFeature {
    WideString id;
    WideString oldName;
    WideString newName;
};

struct ResizedFeature {
    WideString id;
    WideString name; // in the new kit
    std::int64_t oldSize = 0;
    std::int64_t newSize = 0;
};

struct KitDifference {
    std::vector<ListedFeature> added;
    std::vector<ListedFeature> dropped;
    std::vector<RenamedFeature> renamed;
    std::vector<ResizedFeature> resized;

    bool Empty() const { return added.empty() && dropped.empty() && renamed.empty() && resized.empty(); }
};

KitDifference CompareKits(const std::vector<ListedFeature>& oldList, const std::vector<ListedFeature>& newList);

// How a saved selection (ids, and globs over ids) fits the new kit: what it
// names that the new kit does not offer, and the installfeatures the new kit
// adds that it names or whose ids its patterns match.
struct SelectionFit {
    std::vector<std::string> notOffered;   // ids and patterns, as given, each once
    std::vector<ListedFeature> newMatches; // in id order
};

SelectionFit FitSelection(const KitDifference& difference, const std::vector<ListedFeature>& newList,
                          const std::vector<WideString>& ids, const std::vector<std::string>& patterns);

} // namespace vorlane
