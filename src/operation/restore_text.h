#pragma once

#include "operation/restore_plan.h"

#include <string>

namespace vorlane {

// What a restore puts back, for people, as the terminal and the window show
// it before asking: the removal it undoes, which file goes where, what goes
// and which backups stay.
std::string RestoreDescription(const RestorePlan& plan);

} // namespace vorlane
