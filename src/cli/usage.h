#pragma once

#include "cli/commands.h"

#include <string>

namespace vorlane::cli {

// The help text: every command, every option and the exit statuses; for one
// command, its synopsis, what it does, its options and the exit statuses.
std::string UsageText(const CommandEntry* command = nullptr);

} // namespace vorlane::cli
