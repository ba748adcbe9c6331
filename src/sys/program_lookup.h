#pragma once

#include <optional>
#include <string>

namespace vorlane {

// True for a regular file that this process may execute.
bool IsExecutableFile(const std::string& path);

// Looks a bare program name up on PATH (the system's default path when PATH is
// unset). Only absolute entries count: an empty or relative entry would mean
// the current directory, where a kit may have put a program of the same name.
std::optional<std::string> FindOnPath(const std::string& name);

} // namespace vorlane
