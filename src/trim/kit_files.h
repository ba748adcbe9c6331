#pragma once

#include "sys/strings.h"

namespace vorlane {

// folder + name, with "Copy of " put in front of name until nothing of that
// name is there (a dangling link counts as something). Only a forecast: a
// backup itself takes its name in the step that creates it (backup_names.h).
NarrowString FreeBackupPath(const NarrowString& folder, const NarrowString& name);

} // namespace vorlane
