#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorlane {

// True for a regular file that this process may execute.
bool IsExecutableFile(const std::string& path);

// The folders of PATH (the system's default path when PATH is unset) that a
// lookup searches, in order, each ending with "/". Only absolute entries
// count: an empty or relative entry would mean the current directory, where a
// kit may have put a program of the same name.
std::vector<std::string> SearchPathFolders();

// Looks a bare program name up in SearchPathFolders().
std::optional<std::string> FindOnPath(const std::string& name);

} // namespace vorlane
