#pragma once

#include "cli/command_line.h"

namespace vorlane::cli {

// vorlane-cli trim KIT ID... [--yes]. Returns the exit status.
[[nodiscard]] int RunTrimCommand(const CommandLine& line);

} // namespace vorlane::cli
