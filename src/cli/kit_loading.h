#pragma once

#include "cli/command_line.h"
#include "cli/reporter.h"
#include "manifest/kit.h"

#include <memory>
#include <optional>

namespace vorlane::cli {

// The kit folder that the KIT argument names, told to the reporter; none,
// with the failure told and its status, when the path names nothing
// (kNotAKit) or cannot be looked at (kRunFailed).
struct KitFolderArgument {
    std::optional<NarrowString> location;
    int failureExit = kExitSuccess;
};
KitFolderArgument KitFolderOrExplain(const CommandLine& line, Reporter& report);

// A core message for the window's box (lines, indents, a last line that
// asks to choose again) as one line.
std::string OneLineMessage(const std::string& boxed);

// Finishes or undoes a run that died in the kit at location, telling so in
// one line; kExitSuccess, or the status of the failure told: kRunFailed when
// the kit cannot be looked at, kCannotRecoverKit when a dead run left it
// halfway and it cannot be brought back (the kit must then not be used).
[[nodiscard]] int RecoverKitOrExplain(const NarrowString& location, const Reporter& report);

// The kit folder that the KIT argument names, once a run that died in it was
// finished or undone; none, with the failure told and its status, as above.
KitFolderArgument RecoveredKitFolderOrExplain(const CommandLine& line, Reporter& report);

// Loads the kit that the command names, after recovering it. On failure the
// reason is told and there is no kit.
struct CommandKit {
    std::unique_ptr<Kit> kit;
    int failureExit = kExitSuccess; // without a kit: the status of the failure told
};
CommandKit LoadKitOrExplain(const CommandLine& line, Reporter& report);

} // namespace vorlane::cli
