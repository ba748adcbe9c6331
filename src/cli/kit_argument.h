#pragma once

#include "sys/strings.h"

#include <string>

namespace vorlane::cli {

// True when a KIT argument names something that exists: a kit folder, or
// any file or folder in it (the session finds the kit it stands for).
bool KitArgumentExists(const NarrowString& argument);

// "No such file or folder: ..." for a KIT argument that names nothing.
std::string MissingKitMessage(const NarrowString& argument);

} // namespace vorlane::cli
