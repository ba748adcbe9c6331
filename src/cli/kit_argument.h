#pragma once

#include "sys/strings.h"

#include <optional>

namespace vorlane::cli {

// The kit location (absolute, with a trailing separator) that a KIT argument
// names, as a path chosen in the window does (KitLocationOf): a folder stands
// for itself, a file for the folder it is in, the kit's deploy folder or a
// file in it for the kit. Absolute, because the archive tools run in
// a work folder of their own. None when nothing exists at that path.
std::optional<NarrowString> KitLocationOfArgument(const NarrowString& argument);

// "no such file or folder: ..." for a KIT argument that names nothing, on one line.
std::string MissingKitMessage(const NarrowString& argument);

} // namespace vorlane::cli
