#pragma once

#include "cli/command_line.h"

namespace vorlane::cli {

// vorlane-cli plan KIT ID... [--json]: a dry run. Returns the exit status.
[[nodiscard]] int RunPlanCommand(const CommandLine& line);

} // namespace vorlane::cli
