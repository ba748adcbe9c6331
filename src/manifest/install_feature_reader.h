#pragma once

#include "manifest/install_feature.h"
#include "manifest/xml_document.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlane {

// Every installfeature of the manifest.
inline constexpr std::u16string_view kAllFeaturesQuery = u".//install/installfeature";
// The installfeatures marked to be shown (they need a name, and show exactly "true").
inline constexpr std::u16string_view kShownFeaturesQuery = u".//install/installfeature[@name and @show = \"true\"]";
// The requirement entries of one installfeature, relative to its element.
inline constexpr std::u16string_view kRequirementsQuery = u"requirements/feature[@*]";
// Stands in a field whose attribute is absent (an empty attribute gives an empty text).
inline constexpr std::u16string_view kUndefinedText = u"undefined";

// A record for every installfeature that the query selects, the first
// element of each id. Fails (kFeaturesUnselectable) without a loaded document
// or when the query cannot be run; selecting nothing is an empty map. Merging
// the result into a map (std::map::merge) adds only the ids it lacks.
Result<InstallFeatureMap> ReadInstallFeatures(const XmlDocument& document, std::u16string_view query,
                                              bool evaluateActions);

// Every installfeature and the shown ones.
struct KitFeatures {
    InstallFeatureMap all;
    InstallFeatureMap shown;
};

// Both maps as ReadInstallFeatures gives them for kAllFeaturesQuery and
// kShownFeaturesQuery, running one query and reading each element once; the two maps still get
// separate records.
Result<KitFeatures> ReadAllAndShownInstallFeatures(const XmlDocument& document, bool evaluateActions);

// The nodes that kRequirementsQuery selects relative to an installfeature
// element, in document order, found by walking its children (the reader runs
// this once per installfeature, where an XPath evaluation would cost more than
// the rest of the reading).
void FindRequirementEntries(const xmlNode* installfeature, std::vector<const xmlNode*>& entries);

// Each code unit mapped as towlower maps it.
WideString LowerCase(std::u16string_view text);

// The value of a numeric attribute as atol reads it: leading white space, an
// optional sign, then decimal digits up to the first other character; no
// digits give 0. Values beyond the 64-bit range saturate.
std::int64_t ParseIntegerText(std::u16string_view text);

} // namespace vorlane
