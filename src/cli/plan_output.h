#pragma once

#include "manifest/kit.h"
#include "operation/run_record.h"
#include "operation/trim_plan.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vorlane::cli {

// The plan for people: installfeatures (name and id), prefixes in order,
// entries, and the total size.
std::string PlanText(const TrimPlan& plan, const std::vector<ListedFeature>& chosen);

// [{"id", "name"}] of the installfeatures named that earlier runs removed.
nlohmann::ordered_json AlreadyRemovedJson(const std::vector<RemovedFeature>& alreadyRemoved);

// What plan and trim have in common, added to the object that begins
// every result ({"format", "kit"}): "installfeatures" [{"id", "name"}],
// "alreadyRemoved" [{"id", "name"}], "prefixes", "entries" (sorted),
// "entryCount", "bytes", "archiveBackup", "manifestBackup" (for plan the
// names free now).
nlohmann::ordered_json PlanJson(nlohmann::ordered_json object, const TrimPlan& plan,
                                const std::vector<ListedFeature>& chosen,
                                const std::vector<RemovedFeature>& alreadyRemoved);

} // namespace vorlane::cli
