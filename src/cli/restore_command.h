#pragma once

#include "cli/command_line.h"

namespace vorlane::cli {

// vorlane-cli restore KIT [--yes] [--json] [--dry-run]: undoes the kit's most
// recent removal. Returns the exit status.
[[nodiscard]] int RunRestoreCommand(const CommandLine& line);

} // namespace vorlane::cli
