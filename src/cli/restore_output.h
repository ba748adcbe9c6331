#pragma once

#include "trim/restore_plan.h"

#include <nlohmann/json.hpp>

#include <string>

namespace vorlane::cli {

// What a restore puts back, for people: the removal it undoes, which file
// goes where, what goes and which backups stay.
std::string RestoreText(const RestorePlan& plan);

// {"undoes": [{"id", "name"}], "restored": [{"from", "to"}], "removed": [paths],
//  "backupsLeft": [paths], "dryRun": bool}
nlohmann::ordered_json RestoreJson(const RestorePlan& plan, bool dryRun);

} // namespace vorlane::cli
