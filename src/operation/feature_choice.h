#pragma once

#include "manifest/kit.h"
#include "sys/strings.h"

#include <string>
#include <vector>

namespace vorlane {

// Ids chosen for a trim, checked against the installfeatures that the kit's
// list offers (exact, case-sensitive). A hidden, required or fixed
// installfeature is not offered, so naming it counts as unknown.
struct FeatureChoice {
    std::vector<ListedFeature> chosen; // in the order given, each id once
    std::vector<WideString> unknown;   // ids that the list does not offer, each once
};

FeatureChoice ChooseFeatures(const std::vector<ListedFeature>& listed, const std::vector<WideString>& ids);

// "Not an installfeature that can be removed from this kit: "X"" and
// "Nothing was changed." on the next line.
std::string UnknownIdsMessage(const std::vector<WideString>& unknown);

std::vector<WideString> IdsOf(const std::vector<ListedFeature>& features);
std::vector<WideString> NamesOf(const std::vector<ListedFeature>& features);

} // namespace vorlane
