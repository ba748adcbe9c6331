#pragma once

#include "operation/restore_plan.h"

#include <nlohmann/json.hpp>

namespace vorlane::cli {

// A restore, added to the object that begins every result:
// {"installfeatures": [{"id", "name"}] (those that come back),
//  "restored": [{"from", "to"}], "discarded": [the files the run left],
//  "backupsLeft": [paths], "dryRun": bool}
nlohmann::ordered_json RestoreJson(nlohmann::ordered_json object, const RestorePlan& plan, bool dryRun);

} // namespace vorlane::cli
