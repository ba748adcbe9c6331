#pragma once

#include "manifest/kit.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vorlane::cli {

// The columns a UTF-8 text takes on a terminal (wcwidth: two for a wide
// character, none for a combining one), for aligning columns.
std::size_t DisplayWidth(const std::string& text);

// One line per installfeature, in the given order: display name, size text
// and id, in aligned columns.
std::string FeatureTable(const std::vector<ListedFeature>& features);

// {"id", "name"}: an installfeature wherever JSON names one.
nlohmann::ordered_json FeatureJson(const WideString& id, const WideString& name);

// [{"id", "name", "uncompressedSize"}, ...] in the given order, as list shows them.
nlohmann::ordered_json FeaturesJson(const std::vector<ListedFeature>& features);

// JSON text for standard output; never throws (broken text is replaced).
std::string JsonText(const nlohmann::ordered_json& value);

} // namespace vorlane::cli
