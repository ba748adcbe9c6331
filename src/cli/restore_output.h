#pragma once

#include "operation/restore_plan.h"

#include <nlohmann/json.hpp>

namespace vorlane::cli {

// A restore as one JSON object:
// {"undoes": [{"id", "name"}], "restored": [{"from", "to"}], "removed": [paths],
//  "backupsLeft": [paths], "dryRun": bool}
nlohmann::ordered_json RestoreJson(const RestorePlan& plan, bool dryRun);

} // namespace vorlane::cli
