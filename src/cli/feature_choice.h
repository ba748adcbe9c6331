#pragma once

#include "manifest/kit.h"

#include <string>
#include <vector>

namespace vorlane::cli {

struct FeatureChoice {
    std::vector<ListedFeature> chosen; // in the order given, each id once
    std::vector<std::string> unknown;  // ids that the list does not offer
};

// Matches the ids typed by the user against the installfeatures that the list
// offers (exact, case-sensitive). A hidden, required or fixed installfeature
// is not offered, so naming it counts as unknown.
FeatureChoice ChooseFeatures(const std::vector<ListedFeature>& listed, const std::vector<std::string>& ids);

// "unknown installfeature id "X" ..." for the user, with a hint to list.
std::string UnknownIdsMessage(const std::vector<std::string>& unknown);

std::vector<WideString> IdsOf(const std::vector<ListedFeature>& features);
std::vector<WideString> NamesOf(const std::vector<ListedFeature>& features);

} // namespace vorlane::cli
