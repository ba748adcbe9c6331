#pragma once

#include "cli/command_line.h"

namespace vorlane::cli {

// vorlane-cli list KIT [--json]. Returns the exit status.
[[nodiscard]] int RunListCommand(const CommandLine& line);

} // namespace vorlane::cli
