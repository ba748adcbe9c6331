#pragma once

#include "cli/command_line.h"
#include "manifest/kit.h"

#include <memory>

namespace vorlane::cli {

// Finishes or undoes a run that died in the kit at location, telling so on
// standard error in one line; false, with the reason there, when it cannot
// (the kit must then not be used: exit status 1).
[[nodiscard]] bool RecoverKitOrExplain(const NarrowString& location);

// The kit that the command names, or, with the reason on standard error,
// none and the exit status to end with.
struct CommandKit {
    std::unique_ptr<Kit> kit;
    int failureExit = 0;
};
CommandKit LoadKitOrExplain(const CommandLine& line);

} // namespace vorlane::cli
