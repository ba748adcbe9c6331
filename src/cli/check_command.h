#pragma once

#include "cli/command_line.h"

namespace vorlane::cli {

// "check KIT": reads the kit and its archive as a trim would, changes
// nothing. 0: no findings (entries whose data cannot be checked are listed
// as not verified); 1: findings, listed; 2: no kit to check.
int RunCheckCommand(const CommandLine& line);

} // namespace vorlane::cli
