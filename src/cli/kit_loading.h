#pragma once

#include "cli/command_line.h"
#include "cli/reporter.h"
#include "manifest/kit.h"

#include <memory>
#include <optional>

namespace vorlane::cli {

// The kit folder that the KIT argument names, told to the reporter; none,
// with the failure told, when the path names nothing.
std::optional<NarrowString> KitFolderOrExplain(const CommandLine& line, Reporter& report);

// A core message for the window's box (lines, indents, a last line that
// asks to choose again) as one line.
std::string OneLineMessage(const std::string& boxed);

// Loads the kit that the command names. On failure the reason is told
// (kNotAKit) and there is no kit.
std::unique_ptr<Kit> LoadKitOrExplain(const CommandLine& line, Reporter& report);

} // namespace vorlane::cli
