#pragma once

#include "sys/strings.h"

#include <optional>
#include <string>

namespace vorlane {

// The absolute path of an executable regular file for a tool as configured:
// a path is taken as it stands (made absolute); a bare name is looked up in
// the absolute entries of PATH only, never in the current directory. None
// when there is no such file; why then tells where it was looked for.
std::optional<NarrowString> LocateTool(const WideString& tool, std::string& why);

} // namespace vorlane
