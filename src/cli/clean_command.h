#pragma once

#include "cli/command_line.h"

namespace vorlane::cli {

// vorlane-cli clean KIT [--yes] [--dry-run] [--json]: removes the backups and
// run records of earlier runs. Returns the exit status (4: nothing to clean).
[[nodiscard]] int RunCleanCommand(const CommandLine& line);

} // namespace vorlane::cli
