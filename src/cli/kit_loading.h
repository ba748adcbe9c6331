#pragma once

#include "cli/command_line.h"
#include "manifest/kit.h"

#include <memory>

namespace vorlane::cli {

// Loads the kit that the command names. On failure the reason is on standard
// error and there is no kit.
std::unique_ptr<Kit> LoadKitOrExplain(const CommandLine& line);

} // namespace vorlane::cli
