#pragma once

#include "cli/command_line.h"

namespace vorlane::cli {

// vorlane-cli diff OLD NEW [--ids-from FILE] [--match GLOB] [--json]: what
// changed between two releases of a kit, and how a selection fits the new
// one. Returns 0 when the kits offer the same, 1 when they differ.
[[nodiscard]] int RunDiffCommand(const CommandLine& line);

} // namespace vorlane::cli
