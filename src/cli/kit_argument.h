#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <string>

namespace vorlane::cli {

// True when a KIT argument names something that exists: a kit folder, or
// any file or folder in it (the session finds the kit it stands for); a
// failure when it cannot be looked at.
Result<bool> KitArgumentExists(const NarrowString& argument);

// "no such file or folder: ..." for a KIT argument that names nothing, on one line.
std::string MissingKitMessage(const NarrowString& argument);

} // namespace vorlane::cli
