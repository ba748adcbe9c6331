#pragma once

#include "cli/command_line.h"
#include "cli/reporter.h"
#include "manifest/kit.h"
#include "operation/run_record.h"
#include "operation/trim_plan.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vorlane::cli {

// The plan for people: installfeatures (name and id), prefixes in order,
// entries, and the total size. chosen: the plan's installfeatures, in its
// order (the plan is made of their ids).
std::string PlanText(const TrimPlan& plan, const std::vector<ListedFeature>& chosen);

// [{"id", "name"}] of the installfeatures named that earlier runs removed.
nlohmann::ordered_json AlreadyRemovedJson(const std::vector<RemovedFeature>& alreadyRemoved);

// What plan and trim have in common, added to the object that begins
// every result ({"format", "kit"}): "installfeatures" [{"id", "name"}],
// "alreadyRemoved" [{"id", "name"}], "skipped" (ids and patterns the kit
// does not offer, left out with --skip-unknown), "prefixes", "entries" (sorted),
// "entryCount", "bytes", "archiveBackup", "manifestBackup" (for plan the
// names free now). chosen as for PlanText.
nlohmann::ordered_json PlanJson(nlohmann::ordered_json object, const TrimPlan& plan,
                                const std::vector<ListedFeature>& chosen,
                                const std::vector<RemovedFeature>& alreadyRemoved,
                                const std::vector<std::string>& skipped);

// The object of a trim into a new folder: no backups ("archiveBackup" and
// "manifestBackup" go), and "output", the folder, at the end.
nlohmann::ordered_json WithOutputFolder(nlohmann::ordered_json object, const std::string& output);

// With --output: 0 when the trim may go into that folder, else the status of
// the refusal, which was told (a folder that is there and not empty, one
// inside the kit).
int OutputFolderOrExplain(const CommandLine& line, const NarrowString& kitFolder, const Reporter& report);

} // namespace vorlane::cli
