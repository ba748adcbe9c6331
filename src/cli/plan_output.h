#pragma once

#include "manifest/kit.h"
#include "operation/trim_plan.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vorlane::cli {

// The plan for people: installfeatures (name and id), prefixes in order,
// entries, and the total size.
std::string PlanText(const TrimPlan& plan, const std::vector<ListedFeature>& chosen);

// {"remove": [ids], "prefixes": [...], "entries": [... sorted], "bytes": N}
nlohmann::ordered_json PlanJson(const TrimPlan& plan);

} // namespace vorlane::cli
