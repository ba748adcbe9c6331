#pragma once

#include "manifest/kit.h"
#include "operation/plan_listing.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vorlane::cli {

// The plan for people: installfeatures (name and id), prefixes in order,
// entries, and the total size.
std::string PlanText(const PlannedRemoval& plan, const std::vector<ListedFeature>& chosen);

// {"remove": [ids], "prefixes": [...], "entries": [... sorted], "bytes": N}
nlohmann::ordered_json PlanJson(const PlannedRemoval& plan);

} // namespace vorlane::cli
